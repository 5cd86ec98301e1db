// The page's side of the browser console: the grid of rows and the reflowed
// blocks (the style sheet shows one of them), the keydowns queued for the
// program, the promise the program sleeps on, the touch keys and what is said
// to screen readers. Linked with --js-library.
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
    // How long a screen must have been in view before a tap or click on it
    // counts, in ms: the longest time the common systems allow between the
    // two clicks of a double click by default (Windows' 500 ms; Android's
    // double tap and the desktops' double click are shorter), so that the
    // second tap or click of a double lands inside it, while no one reads a
    // new criterion, a sentence or more, and chooses an answer in half a
    // second. Keys typed on a keyboard are never held back.
    readingTime: 500,
    // When the screen in view was shown (performance.now()); the page as
    // built shows the credits from the start.
    shownAt: 0,
    // Class names by BrowserLook, the cursor bit aside.
    looks: ['', ' box h', ' box v', ' box tl', ' box tr', ' box bl', ' box br'],
    // Class names by ReflowKind.
    kinds: ['top', 'bottom', 'centered', 'para'],
    // The reflowed blocks shown, in order.
    blocks: [],

    start: function() {
      // The page comes with the first screen in it (page_html.h): the
      // grid's rows are kept, and redrawn only where they differ; the
      // reflowed blocks are kept too, as the program's first showing finds
      // them the same, so that the browser's own reading of the page as it
      // loads goes on undisturbed and nothing of it is said again.
      AdqPage.screen = document.getElementById('screen');
      AdqPage.rows = [].slice.call(AdqPage.screen.children);
      AdqPage.reflow = document.getElementById('reflow');
      AdqPage.blocks = [].slice.call(AdqPage.reflow.children);
      AdqPage.spoken = document.getElementById('spoken');
      AdqPage.buttons = document.querySelectorAll('#keys button');
      AdqPage.below = document.getElementById('below');
      // Where the style sheet shows the grid, but for no-grid.
      AdqPage.grid = matchMedia('screen and (min-width: 788px) and (min-height: 620px)');
      AdqPage.again = document.getElementById('again');
      AdqPage.confirm = document.getElementById('confirm');
      AdqPage.again.addEventListener('click', AdqPage.onAgain);
      document.getElementById('keep').addEventListener('click', function() { AdqPage.confirm.close(); });
      document.getElementById('restart').addEventListener('click', function() { location.reload(); });
      AdqPage.setState('busy');
      document.addEventListener('keydown', AdqPage.onKeyDown);
      document.addEventListener('keydown', AdqPage.unsay, true);
      document.addEventListener('selectionchange', AdqPage.onSelectionChange);
      // Shift+F10 and the menu key would open the browser's menu over the page.
      document.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      for (var i = 0; i < AdqPage.buttons.length; ++i) {
        // Not focused by a tap or click, so that Enter typed afterwards is the
        // questionnaire's; Tab still reaches them.
        AdqPage.buttons[i].addEventListener('mousedown', function(event) { event.preventDefault(); });
        AdqPage.buttons[i].addEventListener('click', AdqPage.onButton);
      }
      document.getElementById('keys').addEventListener('keydown', AdqPage.onToolbarKey);
      AdqPage.watchSettings();
      window.addEventListener('scroll', function() { AdqPage.scrolled = true; }, { passive: true });
      // Back or Forward may bring the page back from the cache as it was
      // left, answers and all: start afresh instead.
      window.addEventListener('pageshow', function(event) { if (event.persisted) location.reload(); });
    },

    // The grid's size, and the reader's settings it cannot follow, measured.
    // The style sheet draws the grid at 16px, where it fits at that size; at
    // the reader's font size it is scaled to that size (--scale, the size
    // over the 32px it is laid out at), and the reflowed page shows
    // (no-grid) where the grid at that size does not fit, where a minimum
    // font size is above the page's own, which the grid's scaled text would
    // not honour, or where text spacing makes a line of cells wider or
    // taller than the grid has room for. Measured again whenever the window
    // crosses the grid's size, the font size changes or the spaced cells
    // change size.
    watchSettings: function() {
      var root = document.documentElement;
      var spaced = document.getElementById('spaced'), unspaced = document.getElementById('unspaced');
      var least = parseFloat(getComputedStyle(document.getElementById('least')).fontSize);
      var rem = document.getElementById('rem');
      var room = null, size = 0;
      var measure = function() {
        // The font size as the page has it: WebKit zoomed in gives a box of
        // 1rem a zoomed size a hair off.
        var now = parseFloat(getComputedStyle(root).fontSize);
        if (now !== size) {
          size = now;
          root.style.setProperty('--scale', String(size / 32));
          if (room) room.removeEventListener('change', measure);
          room = null;
          // At another size than the style sheet's 16px: where the grid at
          // this size fits, as the style sheet's media query would say it. At
          // 16px the style sheet alone decides, as the window changes.
          if (size !== 16) {
            room = matchMedia('(min-width: ' + 49.25 * size + 'px) and (min-height: ' + 38.75 * size + 'px)');
            room.addEventListener('change', measure);
          }
        }
        var wide = spaced.getBoundingClientRect(), plain = unspaced.getBoundingClientRect();
        var cannot = (room && !room.matches) || least > rem.getBoundingClientRect().height + 0.5 ||
          wide.width > plain.width + 0.5 || wide.height > plain.height + 0.5;
        root.classList.toggle('no-grid', cannot);
      };
      measure();
      var observer = new ResizeObserver(measure);
      observer.observe(spaced);
      observer.observe(rem);
    },

    // Whether a block's list marker is a number ("1.", "12."): a criterion.
    isNumbered: function(parts, marker) {
      var text = parts.slice(0, marker).map(function(part) { return part[0]; }).join('');
      return /^\s*\d+\.\s*$/.test(text);
    },

    // A new criterion is read from its number. Where what comes before it
    // (the title strip, the heading) fills the window or runs under the keys,
    // as on a laptop zoomed in past 300%, the page scrolls to put the
    // criterion's first line at the top. The grid never scrolls, so this
    // reads the layout only where the reflowed page shows and only on a new
    // criterion; it is read at once so that the criterion is painted where it
    // is read from.
    bringIntoView: function(item) {
      if (AdqPage.grid.matches && !document.documentElement.classList.contains('no-grid')) return;
      var line = item.querySelector('.marker').getBoundingClientRect();
      var end = Math.min(innerHeight, AdqPage.below.getBoundingClientRect().top);
      if (line.top >= 0 && line.bottom <= end) return;
      window.scrollBy(0, line.top - line.height / 2);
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
      // A focused control does its own job with Enter and Space, once:
      // "Start again" asks or reloads, a key sends its key. Neither is also
      // the questionnaire's.
      var onControl = (event.key === 'Enter' || event.key === ' ') && event.target.closest &&
          event.target.closest('button');
      // A held key repeats its keydown many times a second, and each would be
      // another answer nobody read: only the press counts. On a control the
      // repeats would press it again (Enter clicks on each), so their own
      // action is kept from them too.
      if (event.repeat) {
        if (onControl || AdqPage.isOwnKey(event)) event.preventDefault();
        return;
      }
      // While "Start again" asks, every key is the question's.
      if (AdqPage.confirm.open || onControl) return;
      if (AdqPage.isOwnKey(event)) event.preventDefault();
      // Command combinations belong to the browser and the system.
      if (event.metaKey) return;
      AdqPage.push(event.key, event);
    },

    // The keys are a toolbar, so that a screen reader passes the keys the
    // screen names (Y, N, Enter, F10) to the page while one of them has the
    // focus (Orca's focus mode); Left and Right move along it, as in any
    // toolbar.
    onToolbarKey: function(event) {
      var step = { ArrowLeft: -1, ArrowRight: 1 }[event.key];
      if (!step || event.altKey || event.ctrlKey || event.metaKey) return;
      var enabled = [].filter.call(AdqPage.buttons, function(button) { return !button.disabled; });
      var at = enabled.indexOf(event.target);
      if (at < 0) return;
      event.preventDefault();
      enabled[(at + step + enabled.length) % enabled.length].focus();
    },

    // A new screen, the end or the question: what a tap or click is judged
    // by from now on.
    shown: function() { AdqPage.shownAt = performance.now(); },

    // Whether a tap or click comes sooner after the screen it acts on was
    // shown than anyone could have read it: the second tap of a double tap,
    // or the second click of a double click, landing on the next screen's
    // key in the same place (or, at the end, on "Start again"). Enter or
    // Space on a focused control makes a click of detail 0, which always
    // counts: keys typed ahead are answered in order, as in the terminal.
    tooSoon: function(event) {
      return event.detail > 0 && performance.now() - AdqPage.shownAt < AdqPage.readingTime;
    },

    onButton: function(event) {
      if (!AdqPage.tooSoon(event)) AdqPage.push(event.currentTarget.dataset.key, null);
    },

    // Mid-run, one key must not throw the answers away: ask first, keeping
    // the run unless the reader says otherwise. Once the program has ended
    // there is nothing to lose, and it reloads at once.
    onAgain: function(event) {
      if (AdqPage.tooSoon(event)) return;
      if (AdqPage.ended) location.reload();
      else AdqPage.confirm.showModal();
    },

    // The middle key by its data-key (TouchKeys::middle): No on a criterion
    // (where N and Enter both answer No), Continue where Enter moves on.
    // Each is its label, hint and aria-keyshortcuts; the hint is told to a
    // listener in words too, as aria-keyshortcuts is not spoken.
    middleKeys: { n: ['No', 'N or Enter', 'N Enter'], Enter: ['Continue', 'Enter', 'Enter'] },

    // Enables the keys in `enabled` (by index) and disables the rest; a key
    // that held the focus and is now disabled hands it to the next enabled
    // one, so that Tab and Enter carry on from where they were. With none
    // left (the result) the end takes it (adq_end).
    enableKeys: function(enabled) {
      var focused = document.activeElement;
      var lost = false;
      for (var i = 0; i < AdqPage.buttons.length; ++i) {
        var button = AdqPage.buttons[i];
        button.disabled = !enabled[i];
        lost = lost || (button === focused && button.disabled);
      }
      if (!lost) return;
      var next = [].find.call(AdqPage.buttons, function(button) { return !button.disabled; });
      if (next) next.focus();
    },

    // `held` is the keydown, whose modifiers are the key's; null for a
    // touch key.
    push: function(name, held) {
      if (AdqPage.ended || AdqPage.queue.length >= AdqPage.queueLimit) return;
      AdqPage.queue.push({ name: name, held: held });
      AdqPage.saidThisStep = false;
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

    // Says `text` through the live region as one change of one text, so
    // that a screen reader says it once, whole and in order (the blocks
    // themselves, added one by one, reach it as many changes, which it
    // merges, drops or takes out of order). What one step of the program
    // says is said as one: the end after the last screen.
    // Once said, it is taken out again when the reader moves on (a key, or
    // the reading position moved), so that reading down the page does not
    // meet it as a copy of the screen; a screen reader has taken what a
    // change says as the change came.
    say: function(text) {
      var node = AdqPage.spoken.firstChild;
      if (AdqPage.saidThisStep && node) text = node.data + ' ' + text;
      if (node) node.data = text; else AdqPage.spoken.textContent = text;
      AdqPage.saidThisStep = true;
    },

    unsay: function() {
      var node = AdqPage.spoken.firstChild;
      if (node && node.data) node.data = '';
    },

    // The reading position moved: by the reader, unless it is still where
    // the page put it after a change (readFrom), whose event comes later, or
    // not at all in some engines.
    onSelectionChange: function() {
      var selection = window.getSelection();
      if (selection.anchorNode !== AdqPage.placed || selection.anchorOffset !== AdqPage.placedAt) AdqPage.unsay();
    },

    // A screen reader's next reading starts at the new screen's first
    // changed block: its reading position (the caret, which Orca follows
    // silently) is put on the last character of what comes before that
    // block, so that the next line down is the block. Put on the block
    // itself, it would read the line after it. The last character rather
    // than the end, where Chromium takes the caret to be at the next line.
    readFrom: function(before) {
      var text = before;
      while (text && text.nodeType !== Node.TEXT_NODE) text = text.firstChild;
      if (!text || !text.data.length) return;
      AdqPage.placed = text;
      AdqPage.placedAt = text.data.length - 1;
      window.getSelection().collapse(text, AdqPage.placedAt);
    },

    // A block's class: its kind, the space before it, how it is set.
    blockClass: function(kind, space, indented, marker) {
      return AdqPage.kinds[kind] + (space ? ' space' + space : '') + (indented ? ' indent' : '') +
        (marker ? ' item' : '');
    },

    // One reflowed block: a paragraph of coloured spans, its list marker
    // apart so that the text hangs beside it. Backgrounds are the page's
    // unless a piece has another. What a listener is told of it, `spoken`
    // (spoken_words.h), is one text to assistive technology, its pieces
    // hidden from it, wherever that is not simply its one piece: a sentence
    // in several colours is still one sentence, and "[Y]es" is "Y for Yes".
    // A block with nothing to say (the title the heading has said) is
    // hidden from it as a whole.
    blockElement: function(kind, space, indented, parts, marker, background, whole, spoken) {
      var block = document.createElement('p');
      block.className = AdqPage.blockClass(kind, space, indented, marker);
      var into = block, text = block;
      if (marker) {
        into = block.appendChild(document.createElement('span'));
        into.className = 'marker';
        text = block.appendChild(document.createElement('span'));
      }
      for (var i = 0; i < parts.length; ++i) {
        if (i === marker) into = text;
        var span = into.appendChild(document.createElement('span'));
        span.className = 'f' + parts[i][1] + (parts[i][2] === background ? '' : ' b' + parts[i][2]);
        span.textContent = parts[i][0];
      }
      if (!spoken) {
        block.setAttribute('aria-hidden', 'true');
      } else if (parts.length > 1 || spoken !== whole) {
        for (var child = block.firstChild; child; child = child.nextSibling) child.setAttribute('aria-hidden', 'true');
        var said = block.insertBefore(document.createElement('span'), block.firstChild);
        said.className = 'unseen';
        said.textContent = spoken;
      }
      return block;
    },
  },

  adq_take_key__deps: ['$AdqPage'],
  adq_take_key: function(name, size, shift, alt, ctrl) {
    var key = AdqPage.queue.shift();
    if (!key) return 0;
    stringToUTF8(key.name, name, size);
    var held = key.held;
    if (!held) return 1;
    return 1 + ((held.shiftKey ? shift : 0) | (held.altKey ? alt : 0) | (held.ctrlKey ? ctrl : 0));
  },

  adq_show_row__deps: ['$AdqPage'],
  // The row's spans are kept and only what differs is changed: replacing
  // them all would cost the browser more than the program's whole step.
  // Screen readers read the reflowed blocks instead; copying gives the grid.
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
  },

  // The page as blocks (ReflowBlock, ReflowPiece in page_reflow.h), and
  // what a listener is told of each (`spoken`, `spokenLengths`: one UTF-16
  // length per block). The reflowed page is what screen readers read in
  // both presentations: a block already shown is kept where it is, and
  // only new ones are added. What the new ones say is said once, through
  // the live region, and the screen reader's reading goes on from them.
  // The first showing finds the page as built and says nothing: the
  // browser reads a page as it loads.
  adq_show_reflow__deps: ['$AdqPage'],
  adq_show_reflow: function(text, blocks, blockCount, pieces, frameForeground, frameBackground, spoken,
                            spokenLengths) {
    var frameClass = 'f' + frameForeground + ' b' + frameBackground;
    if (AdqPage.reflow.className !== frameClass) AdqPage.reflow.className = frameClass;
    var at = text >> 1, spokenAt = spoken >> 1;
    var old = AdqPage.blocks, kept = 0, shown = [], numbered = null, news = [], firstNew = -1;
    for (var i = 0; i < blockCount; ++i, blocks += 6) {
      var kind = HEAPU8[blocks], space = HEAPU8[blocks + 1], indented = HEAPU8[blocks + 2];
      var marker = HEAPU8[blocks + 3], count = HEAPU16[(blocks + 4) >> 1];
      var spokenLength = HEAPU16[(spokenLengths >> 1) + i];
      var words = String.fromCharCode.apply(null, HEAPU16.subarray(spokenAt, spokenAt + spokenLength));
      spokenAt += spokenLength;
      // What a block says, by which it is known: the space before it and
      // how it is set are its class, changed in place.
      var parts = [], key = String(marker), said = '';
      for (var j = 0; j < count; ++j, pieces += 4) {
        var length = HEAPU16[pieces >> 1];
        var part = [String.fromCharCode.apply(null, HEAPU16.subarray(at, at + length)),
          HEAPU8[pieces + 2], HEAPU8[pieces + 3]];
        at += length;
        parts.push(part);
        key += '\n' + part[1] + ' ' + part[2] + ' ' + part[0];
        said += (j && j === marker ? ' ' : '') + part[0];
      }
      // The same block further on: those before it have gone.
      var found = kept;
      while (found < old.length && old[found].adqKey !== key) ++found;
      if (found < old.length) {
        while (kept < found) old[kept++].remove();
        var same = old[kept++], className = AdqPage.blockClass(kind, space, indented, marker);
        if (same.className !== className) same.className = className;
        shown.push(same);
        continue;
      }
      var fresh = AdqPage.blockElement(kind, space, indented, parts, marker, frameBackground, said, words);
      fresh.adqKey = key;
      // The page as built, block for block the same.
      if (!AdqPage.firstShown && kept < old.length && !old[kept].adqKey && old[kept].isEqualNode(fresh)) {
        old[kept].adqKey = key;
        shown.push(old[kept++]);
        continue;
      }
      if (!numbered && marker && AdqPage.isNumbered(parts, marker)) numbered = fresh;
      AdqPage.reflow.insertBefore(fresh, old[kept] || null);
      if (words && firstNew < 0) firstNew = shown.length;
      if (words) news.push(words);
      shown.push(fresh);
    }
    while (kept < old.length) old[kept++].remove();
    AdqPage.blocks = shown;
    if (!AdqPage.firstShown) {
      AdqPage.firstShown = true;
      performance.mark('adq-first-page');
    } else if (news.length) {
      AdqPage.say(news.join(' '));
      // What comes before the first new block, for a listener: the last block
      // before it that says anything, or the heading.
      var before = firstNew - 1;
      while (before >= 0 && shown[before].hasAttribute('aria-hidden')) --before;
      AdqPage.readFrom(before >= 0 ? shown[before] : document.getElementById('title'));
    }
    // A new screen is read from its top: left scrolled where the last one
    // was, its first lines would sit above the window, unread. The grid never
    // scrolls, so this moves only the reflowed page; focus stays put. Known
    // from the scroll events, as reading the scroll here would lay the page
    // out before the step is done.
    if (AdqPage.scrolled) {
      AdqPage.scrolled = false;
      window.scrollTo(0, 0);
    }
    if (numbered) AdqPage.bringIntoView(numbered);
  },

  // The touch keys for the screen in view, from the keys its prompts offer
  // (TouchKeys, prompted_keys.h): called once a screen that changed is shown.
  adq_show_keys__deps: ['$AdqPage'],
  adq_show_keys: function(yes, middle, middleEnabled, end) {
    var button = AdqPage.buttons[1];
    var key = middle ? UTF8ToString(middle) : button.dataset.key;
    if (button.dataset.key !== key) {
      var names = AdqPage.middleKeys[key];
      button.dataset.key = key;
      button.firstChild.data = names[0];
      button.lastChild.textContent = names[1];
      button.setAttribute('aria-description', 'key ' + names[1]);
      button.setAttribute('aria-keyshortcuts', names[2]);
    }
    AdqPage.enableKeys([yes, middleEnabled, end]);
    AdqPage.shown();
  },

  adq_wait_for_key__deps: ['$AdqPage'],
  adq_wait_for_key: function() {
    return Asyncify.handleAsync(AdqPage.nextKey);
  },

  // The page stays as it is and the program sleeps for good. The answer
  // keys, which would do nothing, are taken away (adq.css) and "Start
  // again" comes first. The focus goes to the screen's first line under its
  // title, where the result is read: left on a control, the next Enter (a
  // second press, or the one that answered held down) would act on it.
  // The end is said after whatever the last page brought.
  adq_end__deps: ['$AdqPage'],
  adq_end: function() {
    AdqPage.ended = true;
    AdqPage.queue = [];
    AdqPage.setState('ended');
    // The focus goes where the result is read from: its heading, which a
    // screen reader names as the focus comes (the result's first line would
    // be said by it as well as by the live region, twice in Chromium).
    var heading = document.getElementById('title');
    heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
    document.body.classList.add('ended');
    AdqPage.shown();
    AdqPage.say(AdqPage.spoken.dataset.ended);
    return Asyncify.handleSleep(function() {});
  },
});
