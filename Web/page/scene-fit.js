// Fits the program's window (menu bar over the scene) and the on-screen controls to the
// viewport, so that the whole frame is on the first screen without sideways scrolling, and picks
// how the frame's pixels are scaled to the screen's. The canvas' backing store stays the
// program's frame; only its display size changes.
//
// Where the controls go: below the scene or beside it (in one column, or two where the screen is
// short), whichever shows the scene larger; re-fitted on every resize and rotation, and when the
// controls or the menu bar change size.
//
// The window is never shown larger than its own size in CSS pixels, as on the desktop.
//
// Sampling, by device pixels per frame pixel (k):
//   k a whole number        nearest: each frame pixel a sharp block (a scale that is within 10 %
//                           above a whole number is rounded down to it, so a desktop window
//                           keeps sharp pixels);
//   k above 1, not whole    bilinear, the browser's own scaling (every line of the frame keeps
//                           at least half its weight);
//   k below 1               area-averaged: bilinear alone skips whole rows and columns there,
//                           so the page draws each new frame, once per screen refresh, into a
//                           canvas of the display's size with the browser's mipmapped scaling,
//                           laid over the program's canvas (which keeps the keyboard and the
//                           pointer).

// The largest share of the fitted size given up to reach a whole number of device pixels.
const SNAP_SHARE = 0.9;

export class SceneFit {
  // parts: { desk, stage, canvas, view (the area-averaged canvas), menuBar, side, controls };
  // onLayout(where): 'beside' or 'below', after each fit.
  constructor(parts, onLayout) {
    this.parts = parts;
    this.onLayout = onLayout;
    this.sampling = '';
    this.drawPending = false;
    this.fitPending = false;
    this.viewContext = null;
    const refit = () => this.requestFit();
    window.addEventListener('resize', refit);
    const observer = new ResizeObserver(refit);
    observer.observe(parts.menuBar);
    observer.observe(parts.side);
    this.fit();
  }

  requestFit() {
    if (!this.fitPending) {
      this.fitPending = true;
      window.requestAnimationFrame(() => {
        this.fitPending = false;
        this.fit();
      });
    }
  }

  // The scene's scale (CSS pixels per frame pixel) with the controls placed as `layout` says.
  scaleFor(layout, space) {
    const { stage, side, controls, menuBar, canvas } = this.parts;
    stage.dataset.layout = layout;
    const sideBox = side.getBoundingClientRect();
    const menuHeight = menuBar.getBoundingClientRect().height;
    let width = space.width - space.frame;
    let height = space.height - space.frame - menuHeight;
    if (layout === 'below') {
      height -= sideBox.height + space.gap;
    } else {
      width -= sideBox.width + space.gap;
    }
    const scale = Math.min(width / canvas.width, height / canvas.height);
    // Keys beside the scene and taller than the screen would leave some of them out of reach
    // (the page's own buttons under them may scroll).
    const keysHeight = controls.hidden ? 0 : controls.getBoundingClientRect().height;
    const reachable = layout === 'below' || keysHeight <= space.height;
    return { layout, scale: Math.max(scale, 0.05), reachable };
  }

  fit() {
    const { desk, stage, canvas, view } = this.parts;
    const deskStyle = getComputedStyle(desk);
    const space = {
      width: document.documentElement.clientWidth - parseFloat(deskStyle.paddingLeft) - parseFloat(deskStyle.paddingRight),
      height: document.documentElement.clientHeight - parseFloat(deskStyle.paddingTop) - parseFloat(deskStyle.paddingBottom),
      gap: parseFloat(getComputedStyle(stage).columnGap) || 0,
      frame: 2, // the program window's border
    };
    const options = ['below', 'beside', 'beside-grid'].map((layout) => this.scaleFor(layout, space));
    const best = options.reduce((chosen, option) => {
      if (option.reachable !== chosen.reachable) {
        return option.reachable ? option : chosen;
      }
      return option.scale > chosen.scale + 1e-6 ? option : chosen;
    });
    stage.dataset.layout = best.layout;

    const ratio = window.devicePixelRatio || 1;
    let devicePixels = Math.min(best.scale, 1) * ratio;
    const whole = Math.floor(devicePixels);
    if (whole >= 1 && whole / devicePixels >= SNAP_SHARE) {
      devicePixels = whole;
    }
    const cssScale = devicePixels / ratio;
    const width = `${(canvas.width * cssScale).toFixed(4)}px`;
    const height = `${(canvas.height * cssScale).toFixed(4)}px`;
    canvas.style.width = width;
    canvas.style.height = height;
    this.sampling = Number.isInteger(devicePixels) ? 'nearest' : devicePixels > 1 ? 'bilinear' : 'area';
    canvas.style.imageRendering = this.sampling === 'nearest' ? 'pixelated' : 'auto';
    stage.dataset.sampling = this.sampling;
    if (this.sampling === 'area') {
      view.width = Math.max(1, Math.round(canvas.width * devicePixels));
      view.height = Math.max(1, Math.round(canvas.height * devicePixels));
      view.style.width = width;
      view.style.height = height;
      view.hidden = false;
      this.viewContext = view.getContext('2d', { alpha: false });
      this.draw();
    } else {
      view.hidden = true;
      this.viewContext = null;
    }
    this.onLayout(best.layout.startsWith('beside') ? 'beside' : 'below');
  }

  // The program presented a frame that changed the canvas: the area-averaged view follows at
  // the next screen refresh (an unchanged frame costs it nothing).
  frameChanged() {
    if (this.viewContext && !this.drawPending) {
      this.drawPending = true;
      window.requestAnimationFrame(() => {
        this.drawPending = false;
        this.draw();
      });
    }
  }

  draw() {
    const context = this.viewContext;
    if (!context) {
      return;
    }
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(this.parts.canvas, 0, 0, this.parts.view.width, this.parts.view.height);
  }
}
