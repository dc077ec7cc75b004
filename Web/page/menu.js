// The menu bar, built from the program's own menu resource (the description the module sends:
// popups with their items and separators, texts as the resource script writes them). It follows
// the desktop: a click opens a menu, moving over the bar while one is open switches menus;
// Alt or F10 puts the bar in keyboard mode (arrows move, Enter, Space or Down open, Escape backs
// out), and choosing an item hands its command number to onCommand. ARIA roles: menubar, menu,
// menuitem, separator.

// "&File" -> { label: "File", mnemonic: "f" }; "&&" is a literal ampersand.
function parseMnemonic(text) {
  let label = '';
  let mnemonic = '';
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '&' && i + 1 < text.length) {
      ++i;
      if (text[i] !== '&' && !mnemonic) {
        mnemonic = text[i].toLowerCase();
      }
    }
    label += text[i];
  }
  return { label, mnemonic };
}

export class MenuBar {
  // bar: the element with role menubar; onCommand(id); onLeave(): the bar gave the keyboard back.
  constructor(bar, onCommand, onLeave) {
    this.bar = bar;
    this.onCommand = onCommand;
    this.onLeave = onLeave;
    this.tops = []; // { button, menu, items: [menuitem elements] }
    this.open = -1;
    this.enabled = true;
    this.closeOnOutside = (event) => {
      if (!this.bar.contains(event.target)) {
        this.closeMenus();
      }
    };
    document.addEventListener('pointerdown', this.closeOnOutside, true);
  }

  build(menu) {
    this.bar.replaceChildren();
    this.tops = [];
    menu.forEach((entry, index) => {
      const { label } = parseMnemonic(entry.text || '');
      const holder = document.createElement('div');
      holder.className = 'menu-top';
      const button = document.createElement('div');
      button.className = 'menu-title';
      button.setAttribute('role', 'menuitem');
      button.tabIndex = -1;
      button.textContent = label;
      holder.append(button);
      const top = { button, menu: null, items: [] };
      if (entry.items) {
        button.setAttribute('aria-haspopup', 'menu');
        button.setAttribute('aria-expanded', 'false');
        const list = document.createElement('div');
        list.className = 'menu-popup';
        list.setAttribute('role', 'menu');
        list.setAttribute('aria-label', label);
        list.hidden = true;
        for (const item of entry.items) {
          list.append(this.makeItem(item, top));
        }
        holder.append(list);
        top.menu = list;
      } else if (entry.id) {
        button.addEventListener('click', () => this.choose(entry.id));
      }
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault(); // the canvas keeps the keyboard while the mouse opens a menu
        if (!this.enabled) {
          return;
        }
        if (this.open === index) {
          this.closeMenus();
        } else {
          this.openMenu(index, false);
        }
      });
      button.addEventListener('pointerenter', () => {
        if (this.open >= 0 && this.open !== index) {
          this.openMenu(index, false);
        }
      });
      button.addEventListener('keydown', (event) => this.onBarKey(event, index));
      this.bar.append(holder);
      this.tops.push(top);
    });
  }

  makeItem(item, top) {
    if (item.separator) {
      const line = document.createElement('div');
      line.className = 'menu-separator';
      line.setAttribute('role', 'separator');
      return line;
    }
    const element = document.createElement('div');
    element.className = 'menu-item';
    element.setAttribute('role', 'menuitem');
    element.tabIndex = -1;
    element.textContent = parseMnemonic(item.text || '').label;
    element.addEventListener('pointerdown', (event) => event.preventDefault());
    element.addEventListener('click', () => this.choose(item.id));
    element.addEventListener('pointerenter', () => element.focus({ preventScroll: true }));
    element.addEventListener('keydown', (event) => this.onItemKey(event, top, element));
    top.items.push(element);
    return element;
  }

  setEnabled(enabled) {
    this.enabled = enabled;
    if (!enabled) {
      this.closeMenus();
    }
  }

  // Keyboard mode: the bar's first title takes the keyboard.
  activate() {
    if (!this.enabled || this.tops.length === 0) {
      return;
    }
    this.closeMenus();
    this.tops[0].button.focus({ preventScroll: true });
  }

  isActive() {
    return this.bar.contains(document.activeElement);
  }

  openMenu(index, focusFirst) {
    this.closeMenus(true);
    const top = this.tops[index];
    if (!top || !top.menu) {
      return;
    }
    top.menu.hidden = false;
    top.button.setAttribute('aria-expanded', 'true');
    top.button.classList.add('open');
    this.open = index;
    if (focusFirst && top.items.length > 0) {
      top.items[0].focus({ preventScroll: true });
    } else {
      top.button.focus({ preventScroll: true });
    }
  }

  closeMenus(keepFocus) {
    for (const top of this.tops) {
      if (top.menu) {
        top.menu.hidden = true;
        top.button.setAttribute('aria-expanded', 'false');
        top.button.classList.remove('open');
      }
    }
    const wasOpen = this.open >= 0;
    this.open = -1;
    if (!keepFocus && wasOpen && this.isActive()) {
      this.leave();
    }
  }

  leave() {
    this.closeMenus(true);
    this.onLeave();
  }

  choose(id) {
    this.leave();
    if (this.enabled) {
      this.onCommand(id);
    }
  }

  onBarKey(event, index) {
    const count = this.tops.length;
    switch (event.key) {
      case 'ArrowLeft':
      case 'ArrowRight': {
        const next = (index + (event.key === 'ArrowLeft' ? count - 1 : 1)) % count;
        if (this.open >= 0) {
          this.openMenu(next, true);
        } else {
          this.tops[next].button.focus({ preventScroll: true });
        }
        break;
      }
      case 'ArrowDown':
      case 'Enter':
      case ' ':
        this.openMenu(index, true);
        break;
      case 'Escape':
      case 'Alt':
      case 'F10':
      case 'Tab':
        this.leave();
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  onItemKey(event, top, element) {
    const position = top.items.indexOf(element);
    const index = this.tops.indexOf(top);
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        const step = event.key === 'ArrowDown' ? 1 : top.items.length - 1;
        top.items[(position + step) % top.items.length].focus({ preventScroll: true });
        break;
      }
      case 'ArrowLeft':
      case 'ArrowRight': {
        const count = this.tops.length;
        this.openMenu((index + (event.key === 'ArrowLeft' ? count - 1 : 1)) % count, true);
        break;
      }
      case 'Enter':
      case ' ':
        element.click();
        break;
      case 'Escape':
        this.closeMenus(true);
        top.button.focus({ preventScroll: true });
        break;
      case 'Alt':
      case 'F10':
      case 'Tab':
        this.leave();
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  dispose() {
    document.removeEventListener('pointerdown', this.closeOnOutside, true);
    this.bar.replaceChildren();
  }
}
