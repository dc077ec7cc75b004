// The debug console as a window-like panel: its title as the program sets it, what the program
// writes to it in a monospace log 80 columns wide, kept scrolled to the end, and a close box that
// ends the program as closing the console window does on Windows. Its title bar moves it; it is
// never wider or taller than the screen (its log scrolls), and a resize or a rotation brings a
// moved panel back inside, so that its close box stays in reach.

// The most text kept: the oldest lines go first, as a console's scroll-back does.
const KEPT_CHARACTERS = 1 << 20;

export class ConsolePanel {
  // onClose(): the user closed the panel with its close box.
  constructor(panel, onClose) {
    this.panel = panel;
    this.title = panel.querySelector('#console-title');
    this.log = panel.querySelector('#console-text');
    this.closeBox = panel.querySelector('#console-close');
    this.onCloseBox = () => onClose();
    this.closeBox.addEventListener('click', this.onCloseBox);
    this.text = '';
    this.scrollPending = false;
    this.makeMovable(panel.querySelector('.title-bar'));
    window.addEventListener('resize', () => this.keepInside());
  }

  keepInside() {
    if (this.panel.hidden || !this.panel.style.left) {
      return;
    }
    const box = this.panel.getBoundingClientRect();
    const left = Math.min(Math.max(0, box.left), Math.max(0, window.innerWidth - box.width));
    const top = Math.min(Math.max(0, box.top), Math.max(0, window.innerHeight - box.height));
    Object.assign(this.panel.style, { left: `${left}px`, top: `${top}px` });
  }

  // Dragging the title bar moves the panel, kept inside the page's window.
  makeMovable(bar) {
    let from = null;
    bar.addEventListener('pointerdown', (event) => {
      if (event.target.closest('button') || event.button !== 0) {
        return;
      }
      const box = this.panel.getBoundingClientRect();
      from = { x: event.clientX - box.left, y: event.clientY - box.top };
      bar.setPointerCapture(event.pointerId);
      event.preventDefault();
    });
    bar.addEventListener('pointermove', (event) => {
      if (!from) {
        return;
      }
      const box = this.panel.getBoundingClientRect();
      const left = Math.min(Math.max(0, event.clientX - from.x), window.innerWidth - box.width);
      const top = Math.min(Math.max(0, event.clientY - from.y), window.innerHeight - box.height);
      Object.assign(this.panel.style, { left: `${left}px`, top: `${top}px`, right: 'auto', bottom: 'auto' });
    });
    const stop = () => {
      from = null;
    };
    bar.addEventListener('pointerup', stop);
    bar.addEventListener('pointercancel', stop);
  }

  open(title) {
    this.text = '';
    this.log.textContent = '';
    this.title.textContent = title;
    this.panel.hidden = false;
    document.body.classList.add('console-open');
  }

  setTitle(title) {
    this.title.textContent = title;
  }

  append(text) {
    this.text += text;
    if (this.text.length > KEPT_CHARACTERS) {
      const cut = this.text.indexOf('\n', this.text.length - KEPT_CHARACTERS);
      this.text = this.text.slice(cut >= 0 ? cut + 1 : this.text.length - KEPT_CHARACTERS);
      this.log.textContent = this.text;
    } else {
      this.log.append(text);
    }
    // Scrolled to the end once before the next paint: scrolling at every write would lay the
    // page out again for each line the program prints, inside the program's solve.
    if (!this.scrollPending) {
      this.scrollPending = true;
      window.requestAnimationFrame(() => {
        this.scrollPending = false;
        this.log.scrollTop = this.log.scrollHeight;
      });
    }
  }

  close() {
    this.panel.hidden = true;
    document.body.classList.remove('console-open');
  }

  isOpen() {
    return !this.panel.hidden;
  }

  dispose() {
    this.closeBox.removeEventListener('click', this.onCloseBox);
    this.close();
  }
}
