// The program's modal dialogs and message boxes as modal HTML dialogs. A dialog is laid out from
// the template the module describes (controls in template order, which is also the Tab order;
// positions in dialog units); a message box has its caption, text, icon and OK button. Neither
// closes itself: what the user does goes to the program as input (`send`), and the program
// closes the window when it ends it, as on the desktop. Enter presses the default button (or the
// focused one), Escape and the close box post what the desktop posts, and the window system
// turns them into Cancel or OK.

// Dialog units to CSS pixels for the dialog font (8 points: an average character of 6 by 13
// pixels), as the window system sizes the dialog.
const unitX = (units) => (units * 6) / 4;
const unitY = (units) => (units * 13) / 8;

// MessageBox's icon flags (MB_ICONMASK), written from win32_user.h.
import { MB_ICONERROR, MB_ICONINFORMATION, MB_ICONMASK, MB_ICONQUESTION, MB_ICONWARNING } from './protocol.js';

let serial = 0;

function titleBar(caption, onClose, closeLabel) {
  const bar = document.createElement('div');
  bar.className = 'title-bar';
  const title = document.createElement('span');
  title.className = 'title';
  title.id = `window-title-${++serial}`;
  title.textContent = caption;
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'close-box';
  close.tabIndex = -1;
  close.setAttribute('aria-label', closeLabel);
  close.textContent = '×';
  close.addEventListener('click', onClose);
  bar.append(title, close);
  return { bar, title };
}

function makeModal(role) {
  const dialog = document.createElement('dialog');
  dialog.className = 'program-dialog';
  dialog.setAttribute('role', role);
  dialog.setAttribute('aria-modal', 'true');
  // Escape is the program's to act on; the browser must not close the dialog by itself.
  dialog.addEventListener('cancel', (event) => event.preventDefault());
  return dialog;
}

export class DialogWindow {
  // send(kind, fields): hands an input event to the program (session.js).
  constructor(host, window, layout, send) {
    this.window = window;
    this.send = send;
    this.edits = new Map(); // control window -> input element
    this.tabStops = [];
    this.defaultId = 1;
    this.buttons = new Map(); // input element -> { id, window }

    const dialog = makeModal('dialog');
    const { bar, title } = titleBar(layout.caption, () => send('dialogClose', { window }), 'Close');
    dialog.setAttribute('aria-labelledby', title.id);
    const client = document.createElement('div');
    client.className = 'dialog-client';
    client.style.width = `${unitX(layout.width)}px`;
    client.style.height = `${unitY(layout.height)}px`;
    client.style.fontSize = `${layout.fontSize}pt`;
    const idOf = (controlWindow) => `control-${window}-${controlWindow}`;
    for (const control of layout.controls) {
      let element;
      if (control.kind === 'button') {
        element = document.createElement('button');
        element.type = 'button';
        element.textContent = control.text.replace(/&(.)/g, '$1');
        if (control.default) {
          element.classList.add('default');
          this.defaultId = control.id;
        }
        this.buttons.set(element, { id: control.id, window: control.window });
        element.addEventListener('click', () => this.press(control.id, control.window));
      } else if (control.kind === 'edit') {
        element = document.createElement('input');
        element.type = 'text';
        element.autocomplete = 'off';
        element.spellcheck = false;
        element.maxLength = control.limit;
        element.value = control.text;
        element.addEventListener('input', () => send('editText', { window: control.window, text: element.value }));
        this.edits.set(control.window, element);
      } else {
        element = document.createElement('label');
        element.textContent = control.text.replace(/&(.)/g, '$1');
        if (control.labelFor) {
          element.htmlFor = idOf(control.labelFor);
        }
      }
      element.id = idOf(control.window);
      element.classList.add('control');
      element.style.left = `${unitX(control.x)}px`;
      element.style.top = `${unitY(control.y)}px`;
      element.style.width = `${unitX(control.width)}px`;
      element.style.height = `${unitY(control.height)}px`;
      if (control.kind !== 'label') {
        element.tabIndex = control.tabStop ? 0 : -1;
        if (control.tabStop) {
          this.tabStops.push(element);
        }
      }
      client.append(element);
    }
    dialog.append(bar, client);
    dialog.addEventListener('keydown', (event) => this.onKey(event));
    this.dialog = dialog;
    host.append(dialog);
    dialog.showModal();
    // The keyboard starts on the template's first tab stop, as Windows' dialog manager puts it
    // when the dialog procedure sets no focus of its own: for New Chain that is OK, so digits
    // typed at once go nowhere until an edit is clicked or tabbed to.
    if (this.tabStops.length > 0) {
      this.tabStops[0].focus();
    }
  }

  press(id, controlWindow) {
    this.send('button', { window: this.window, a: id, b: controlWindow });
  }

  onKey(event) {
    if (event.key === 'Tab') {
      // The template's order, round and round, as the dialog manager walks it.
      const at = this.tabStops.indexOf(document.activeElement);
      const count = this.tabStops.length;
      if (count > 0) {
        const next = at < 0 ? 0 : (at + (event.shiftKey ? count - 1 : 1)) % count;
        this.tabStops[next].focus();
      }
    } else if (event.key === 'Enter') {
      const focused = this.buttons.get(document.activeElement);
      if (focused) {
        this.press(focused.id, focused.window);
      } else {
        const entry = [...this.buttons.values()].find((button) => button.id === this.defaultId);
        this.press(this.defaultId, entry ? entry.window : 0);
      }
    } else if (event.key === 'Escape') {
      this.send('dialogEscape', { window: this.window });
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  setTitle(text) {
    this.dialog.querySelector('.title').textContent = text;
  }

  // The program set a control's text.
  setControlText(controlWindow, text) {
    const edit = this.edits.get(controlWindow);
    if (edit) {
      edit.value = text;
      return true;
    }
    const element = this.dialog.querySelector(`#control-${this.window}-${controlWindow}`);
    if (element) {
      element.textContent = text;
      return true;
    }
    return false;
  }

  close() {
    this.dialog.close();
    this.dialog.remove();
  }
}

function iconOf(type) {
  const kind = type & MB_ICONMASK;
  const icons = {
    [MB_ICONINFORMATION]: ['information', 'i'],
    [MB_ICONERROR]: ['error', '×'],
    [MB_ICONWARNING]: ['warning', '!'],
    [MB_ICONQUESTION]: ['question', '?'],
  };
  return icons[kind] || null;
}

export class MessageBoxWindow {
  constructor(host, box, text, caption, type, send) {
    this.box = box;
    const kind = type & MB_ICONMASK;
    // Information and questions are dialogs; errors, warnings and boxes without an icon (the
    // program's start-up failures) are alerts.
    const alert = kind !== MB_ICONINFORMATION && kind !== MB_ICONQUESTION;
    const dialog = makeModal(alert ? 'alertdialog' : 'dialog');
    const { bar, title } = titleBar(caption, () => send('dialogClose', { window: box }), 'Close');
    dialog.setAttribute('aria-labelledby', title.id);
    const body = document.createElement('div');
    body.className = 'message-body';
    const icon = iconOf(type);
    if (icon) {
      const mark = document.createElement('span');
      mark.className = `message-icon ${icon[0]}`;
      mark.setAttribute('aria-hidden', 'true');
      mark.textContent = icon[1];
      body.append(mark);
    }
    const message = document.createElement('p');
    message.className = 'message-text';
    message.id = `message-text-${++serial}`;
    message.textContent = text;
    dialog.setAttribute('aria-describedby', message.id);
    body.append(message);
    const buttons = document.createElement('div');
    buttons.className = 'message-buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.className = 'default';
    ok.textContent = 'OK';
    ok.addEventListener('click', () => send('messageBoxOk', { window: box }));
    buttons.append(ok);
    dialog.append(bar, body, buttons);
    dialog.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        send('messageBoxOk', { window: box });
      } else if (event.key === 'Escape') {
        send('dialogEscape', { window: box });
      } else if (event.key !== 'Tab') {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
    this.dialog = dialog;
    host.append(dialog);
    dialog.showModal();
    ok.focus();
  }

  close() {
    this.dialog.close();
    this.dialog.remove();
  }
}
