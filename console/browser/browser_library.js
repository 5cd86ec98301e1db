// The page's side of the browser console: the grid of rows, the keydowns
// queued for the program, the promise the program sleeps on, the touch keys
// and the page's fit to the window. Linked with --js-library.
mergeInto(LibraryManager.library, {
  $AdqPage__postset: 'AdqPage.start();',
  $AdqPage: {
    // Keydowns held until the program takes them. The program takes them as
    // soon as it is woken, so only a burst of more than this many before it
    // runs again can fill it; the keys past it are dropped, the newest ones,
    // so that those kept are still answered in the order typed.
    queueLimit: 256,
    queue: [],
    resolveKey: null,
    ended: false,
    shown: [],
    // Class names by BrowserLook, the cursor bit aside.
    looks: ['', ' box h', ' box v', ' box tl', ' box tr', ' box bl', ' box br'],

    start: function() {
      AdqPage.screen = document.getElementById('screen');
      AdqPage.rows = [];
      for (var row = 0; row < 25; ++row) {
        AdqPage.rows.push(AdqPage.screen.appendChild(document.createElement('div')));
        AdqPage.rows[row].className = 'row';
      }
      AdqPage.spoken = document.getElementById('spoken');
      AdqPage.setState('busy');
      document.addEventListener('keydown', AdqPage.onKeyDown);
      // Shift+F10 and the menu key would open the browser's menu over the page.
      document.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      var buttons = document.querySelectorAll('#keys button');
      for (var i = 0; i < buttons.length; ++i) {
        // Never focused, so that Enter typed afterwards is not also a click.
        buttons[i].addEventListener('mousedown', function(event) { event.preventDefault(); });
        buttons[i].addEventListener('click', AdqPage.onButton);
      }
      // Back or Forward may bring the page back from the cache as it was
      // left, answers and all: start afresh instead.
      window.addEventListener('pageshow', function(event) { if (event.persisted) location.reload(); });
      window.addEventListener('resize', AdqPage.fit);
    },

    // The grid's data-state: "waiting" for a key with none queued, "busy",
    // or "ended"; what tests wait on.
    setState: function(state) { AdqPage.screen.dataset.state = state; },

    // The keys the program answers to, whose browser meaning would get in
    // the way: F10 opens the menu bar, Shift+F10 the context menu, Enter
    // and letters may act on the page.
    isOwnKey: function(event) {
      if (event.key === 'F10') return true;
      return !event.ctrlKey && !event.altKey && !event.metaKey && /^(?:[yYnN]|Enter)$/.test(event.key);
    },

    onKeyDown: function(event) {
      // A focused link keeps its Enter.
      if (event.key === 'Enter' && event.target instanceof HTMLAnchorElement) return;
      if (AdqPage.isOwnKey(event)) event.preventDefault();
      // Command combinations belong to the browser and the system.
      if (event.metaKey) return;
      // The modifiers as PcModifiers' bits (console/pc_keyboard.h).
      AdqPage.push(event.key, (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0));
    },

    onButton: function(event) { AdqPage.push(event.currentTarget.dataset.key, 0); },

    push: function(name, modifiers) {
      if (AdqPage.ended || AdqPage.queue.length >= AdqPage.queueLimit) return;
      AdqPage.queue.push([name, modifiers]);
      var resolve = AdqPage.resolveKey;
      if (resolve) {
        AdqPage.resolveKey = null;
        AdqPage.setState('busy');
        resolve();
      }
    },

    nextKey: function() {
      return new Promise(function(resolve) {
        if (AdqPage.queue.length) return resolve();
        AdqPage.resolveKey = resolve;
        AdqPage.setState('waiting');
      });
    },

    // The grid keeps its 80x25 layout and is scaled as a whole: a phone
    // would enlarge or clamp a font size, not a transform.
    fit: function() {
      var frame = AdqPage.screen.parentElement;
      var width = AdqPage.screen.offsetWidth, height = AdqPage.screen.offsetHeight;
      var room = document.documentElement.clientWidth - 16;
      var below = document.getElementById('below').offsetHeight + 24;
      var scale = Math.min(room / width, Math.max(window.innerHeight - below, 200) / height);
      frame.style.setProperty('--scale', String(scale));
      frame.style.width = width * scale + 'px';
      frame.style.height = height * scale + 'px';
    },
  },

  adq_take_key__deps: ['$AdqPage'],
  adq_take_key: function(name, size) {
    var key = AdqPage.queue.shift();
    if (!key) return 0;
    stringToUTF8(key[0], name, size);
    return 1 + key[1];
  },

  adq_show_row__deps: ['$AdqPage'],
  // The row's spans are kept and only what differs is changed: replacing
  // them all would cost the browser more than the program's whole step.
  adq_show_row: function(row, text, runs, runCount) {
    var element = AdqPage.rows[row - 1];
    var spans = element.children;
    var at = text >> 1;
    for (var i = 0; i < runCount; ++i, runs += 4) {
      var length = HEAPU8[runs], look = HEAPU8[runs + 3];
      var className = 'f' + HEAPU8[runs + 1] + ' b' + HEAPU8[runs + 2] + AdqPage.looks[look & 0x7f] +
          (look & 0x80 ? ' cursor' : '');
      var content = String.fromCharCode.apply(null, HEAPU16.subarray(at, at + length));
      at += length;
      var span = spans[i];
      if (!span) {
        span = element.appendChild(document.createElement('span'));
        span.appendChild(document.createTextNode(''));
      }
      if (span.className !== className) span.className = className;
      if (span.firstChild.data !== content) span.firstChild.data = content;
    }
    while (spans.length > runCount) element.lastChild.remove();
    AdqPage.shown.push(element.textContent);
  },

  // What changed is read out: the whole page on a new screen, the new
  // criterion's lines on the next criterion. The frame is left unsaid.
  adq_rows_shown__deps: ['$AdqPage'],
  adq_rows_shown: function() {
    var lines = AdqPage.shown.map(function(line) {
      return line.replace(/[\u2550-\u256c]/g, ' ').replace(/ +/g, ' ').trim();
    }).filter(Boolean);
    AdqPage.shown = [];
    if (lines.length) AdqPage.spoken.textContent = lines.join('\n');
    if (!AdqPage.firstShown) {
      AdqPage.firstShown = true;
      AdqPage.fit();
      performance.mark('adq-first-page');
    }
  },

  adq_wait_for_key__deps: ['$AdqPage'],
  adq_wait_for_key: function() {
    return Asyncify.handleAsync(AdqPage.nextKey);
  },

  // The page stays as it is; the program sleeps for good.
  adq_end__deps: ['$AdqPage'],
  adq_end: function() {
    AdqPage.ended = true;
    AdqPage.queue = [];
    AdqPage.setState('ended');
    return Asyncify.handleSleep(function() {});
  },
});
