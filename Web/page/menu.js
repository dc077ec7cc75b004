// The menu bar, built from the program's own menu resource (the description the module sends:
// popups with their items and separators, texts as the resource script writes them), as the
// WAI-ARIA menubar pattern has it. By pointer it follows the desktop: a click or a tap opens a
// menu, moving over the bar while one is open switches menus. By keyboard: Tab reaches the bar
// (one title at a time is in the Tab order, the last one used), and Alt or F10 put the keyboard
// there from the scene; Left and Right move along the bar (and between open menus), Down, Enter
// or Space open a menu, Up and Down move in it, Home and End go to the first and last, a letter
// goes by the mnemonics ('&File': F; a text without one by its first letter), Enter or Space choose, Escape backs out. One handler on the
// bar reads every key. While the program's window is disabled every title and item says so
// (aria-disabled) and none opens or chooses. Choosing an item hands its command number to
// onCommand. ARIA roles: menubar, menu, menuitem, separator.

// "&File" -> { label: "File", mnemonic: "f" }; "&&" is a literal ampersand. A text without a
// marked letter goes by its first one, as a Windows menu does.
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
  return { label, mnemonic: mnemonic || label.charAt(0).toLowerCase() };
}

const focusQuietly = (element) => element.focus({ preventScroll: true });

export class MenuBar {
  // bar: the element with role menubar; onCommand(id); onLeave(): the bar gave the keyboard back.
  constructor(bar, onCommand, onLeave) {
    this.bar = bar;
    this.onCommand = onCommand;
    this.onLeave = onLeave;
    this.tops = []; // { button, mnemonic, menu, items: [{ element, mnemonic }] }
    this.open = -1;
    this.current = 0; // the title in the Tab order
    this.enabled = true;
    this.closeOnOutside = (event) => {
      if (!this.bar.contains(event.target)) {
        this.closeMenus();
      }
    };
    this.onKey = (event) => this.handleKey(event);
    document.addEventListener('pointerdown', this.closeOnOutside, true);
    bar.addEventListener('keydown', this.onKey);
  }

  build(menu) {
    this.bar.replaceChildren();
    this.tops = [];
    menu.forEach((entry, index) => {
      const { label, mnemonic } = parseMnemonic(entry.text || '');
      const holder = document.createElement('div');
      holder.className = 'menu-top';
      const button = document.createElement('div');
      button.className = 'menu-title';
      button.setAttribute('role', 'menuitem');
      button.tabIndex = index === 0 ? 0 : -1;
      button.textContent = label;
      holder.append(button);
      const top = { button, mnemonic, menu: null, items: [], id: entry.id };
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
        event.preventDefault(); // the canvas keeps the keyboard while the pointer opens a menu
        if (!this.enabled) {
          return;
        }
        if (this.open === index) {
          this.closeMenus();
        } else {
          this.openMenu(index, false);
        }
      });
      button.addEventListener('pointerenter', (event) => {
        if (event.pointerType === 'mouse' && this.open >= 0 && this.open !== index) {
          this.openMenu(index, false);
        }
      });
      button.addEventListener('focus', () => this.makeCurrent(index));
      this.bar.append(holder);
      this.tops.push(top);
    });
    this.current = 0;
    this.showEnabled();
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
    const { label, mnemonic } = parseMnemonic(item.text || '');
    element.textContent = label;
    element.addEventListener('pointerdown', (event) => event.preventDefault());
    element.addEventListener('click', () => this.choose(item.id));
    element.addEventListener('pointerenter', () => focusQuietly(element));
    top.items.push({ element, mnemonic });
    return element;
  }

  // The roving tabindex: only the title last moved to is in the Tab order.
  makeCurrent(index) {
    this.current = index;
    this.tops.forEach((top, at) => {
      top.button.tabIndex = at === index ? 0 : -1;
    });
  }

  focusTitle(index) {
    this.makeCurrent(index);
    focusQuietly(this.tops[index].button);
  }

  showEnabled() {
    for (const element of this.bar.querySelectorAll('[role=menuitem]')) {
      if (this.enabled) {
        element.removeAttribute('aria-disabled');
      } else {
        element.setAttribute('aria-disabled', 'true');
      }
    }
  }

  setEnabled(enabled) {
    this.enabled = enabled;
    if (!enabled) {
      this.closeMenus();
    }
    this.showEnabled();
  }

  // Keyboard mode: the bar's first title takes the keyboard.
  activate() {
    if (!this.enabled || this.tops.length === 0) {
      return;
    }
    this.closeMenus();
    this.focusTitle(0);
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
    this.makeCurrent(index);
    if (focusFirst && top.items.length > 0) {
      focusQuietly(top.items[0].element);
    } else {
      focusQuietly(top.button);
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

  // Where the keyboard is: { index (of the title), position (in its menu, -1 on the title) }.
  whereFocused() {
    const focused = document.activeElement;
    for (let index = 0; index < this.tops.length; ++index) {
      const top = this.tops[index];
      if (top.button === focused) {
        return { index, position: -1 };
      }
      const position = top.items.findIndex((item) => item.element === focused);
      if (position >= 0) {
        return { index, position };
      }
    }
    return null;
  }

  // A letter: on the bar, the title with that mnemonic opens; in a menu, the only item with it
  // is chosen, and among several the next one takes the keyboard.
  goByMnemonic(letter, where) {
    if (where.position < 0) {
      const index = this.tops.findIndex((top) => top.mnemonic === letter);
      if (index < 0) {
        return false;
      }
      if (this.tops[index].menu) {
        this.openMenu(index, true);
      } else {
        this.choose(this.tops[index].id);
      }
      return true;
    }
    const items = this.tops[where.index].items;
    const matching = items.map((item, at) => (item.mnemonic === letter ? at : -1)).filter((at) => at >= 0);
    if (matching.length === 0) {
      return false;
    }
    if (matching.length === 1) {
      items[matching[0]].element.click();
    } else {
      const next = matching.find((at) => at > where.position) ?? matching[0];
      focusQuietly(items[next].element);
    }
    return true;
  }

  handleKey(event) {
    const where = this.whereFocused();
    if (!where) {
      return;
    }
    const count = this.tops.length;
    const top = this.tops[where.index];
    const inMenu = where.position >= 0;
    const sideways = (step) => {
      const next = (where.index + step + count) % count;
      if (this.open >= 0) {
        this.openMenu(next, true);
      } else {
        this.focusTitle(next);
      }
    };
    const within = (position) => focusQuietly(top.items[(position + top.items.length) % top.items.length].element);
    switch (event.key) {
      case 'ArrowLeft':
        sideways(-1);
        break;
      case 'ArrowRight':
        sideways(1);
        break;
      case 'ArrowDown':
        if (inMenu) {
          within(where.position + 1);
        } else if (this.enabled) {
          this.openMenu(where.index, true);
        }
        break;
      case 'ArrowUp':
        if (inMenu) {
          within(where.position - 1);
        } else if (this.enabled && top.items.length > 0) {
          this.openMenu(where.index, false);
          within(top.items.length - 1);
        }
        break;
      case 'Home':
      case 'End': {
        const last = event.key === 'End';
        if (inMenu) {
          within(last ? top.items.length - 1 : 0);
        } else {
          this.focusTitle(last ? count - 1 : 0);
        }
        break;
      }
      case 'Enter':
      case ' ':
        if (inMenu) {
          top.items[where.position].element.click();
        } else if (top.menu) {
          if (this.enabled) {
            this.openMenu(where.index, true);
          }
        } else {
          this.choose(top.id);
        }
        break;
      case 'Escape':
        if (inMenu) {
          this.closeMenus(true);
          this.focusTitle(where.index);
        } else {
          this.leave();
        }
        break;
      case 'Alt':
      case 'F10':
        this.leave();
        break;
      case 'Tab':
        // Out of the bar as the browser moves on; an open menu closes behind.
        this.closeMenus(true);
        return;
      default:
        if (event.key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey || !this.enabled
          || !this.goByMnemonic(event.key.toLowerCase(), where)) {
          return;
        }
    }
    event.preventDefault();
    event.stopPropagation();
  }

  dispose() {
    document.removeEventListener('pointerdown', this.closeOnOutside, true);
    this.bar.removeEventListener('keydown', this.onKey);
    this.bar.replaceChildren();
  }
}
