// The page around the game: checks what the browser offers, hands the game its command line,
// keeps the saves in the browser's storage, and behaves as a phone game should (full screen and
// landscape on the first tap, sound after the first touch, quiet and paused when hidden).
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  let started = false;

  function problem(text, retry) {
    $('loading').classList.add('hidden');
    $('problem-text').textContent = text;
    $('retry').classList.toggle('hidden', !retry);
    $('problem').classList.remove('hidden');
  }
  $('retry').addEventListener('click', () => location.reload());

  let noticeTimer = 0;
  function notice(text, seconds) {
    const n = $('notice');
    n.textContent = text;
    n.classList.remove('hidden');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => n.classList.add('hidden'), seconds * 1000);
  }

  // What the game cannot run without.
  const missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') missing.push('WebAssembly');
  let probe = null;
  try {
    probe = document.createElement('canvas').getContext('webgl2');
  } catch (e) {
    probe = null;
  }
  if (!probe) missing.push('WebGL 2');
  if (missing.length) {
    problem('Gorvo cannot run in this browser: it has no ' + missing.join(' and no ') +
            '. A recent Chrome, Firefox, Safari or Edge has both (with hardware acceleration switched on).');
    return;
  }
  const lose = probe.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  // The command line, from the page's address: only these, and only well-formed.
  const q = new URLSearchParams(location.search);
  const args = [];
  const take = (name, pattern, flag, value) => {
    if (!q.has(name)) return;
    const v = q.get(name);
    if (pattern && !pattern.test(v)) {
      console.warn('gorvo: the page ignores ' + name + '=' + v);
      return;
    }
    args.push(flag);
    if (value) args.push(value(v));
  };
  take('bot', /^[a-z0-9_]{1,64}$/, '--bot', (v) => '/gorvo/routes/' + v + '.route');
  take('seed', /^[0-9]{1,9}$/, '--seed', (v) => v);
  take('dt', /^0\.[0-9]{1,9}$/, '--fixed-dt', (v) => v);
  take('lang', /^(en|es|ru)$/, '--lang', (v) => v);
  take('ads', /^(on|off)$/, '--ads', (v) => v);
  take('headless', null, '--headless');
  take('budget', null, '--budget');
  take('trace', null, '--trace', () => '/dev/stdout');

  // Saves: the preferences and the device's settings live in /data, kept in IndexedDB. A
  // browser that refuses storage (private browsing, no space) still plays, without keeping them.
  let storage = 'unknown';
  function storageRefused(why) {
    if (storage === 'refused') return;
    storage = 'refused';
    console.warn('gorvo: the browser keeps no saves: ' + why);
    notice('This browser does not let the game keep saves (private browsing, or no space left): ' +
           'you can play, but your progress is lost when the page closes.', 10);
  }
  let syncing = false;
  let again = false;
  let tries = 0;
  window.gorvoFlushStorage = function () {
    if (storage !== 'ok') return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err && err.errno !== undefined && ++tries < 5) {
        // A file of the module's changed under the copy (the game went on meanwhile): again.
        again = true;
      } else if (err) {
        storageRefused(err.message || String(err));
      } else {
        tries = 0;
        console.debug('gorvo: saves kept');
      }
      if (again) {
        again = false;
        setTimeout(window.gorvoFlushStorage, 50);
      }
    });
  };

  function mountStorage() {
    const FS = Module.FS;
    FS.mkdir('/data');
    try {
      FS.mount(FS.filesystems.IDBFS, {}, '/data');
    } catch (e) {
      storageRefused(e.message || String(e));
      return;
    }
    Module.addRunDependency('gorvo-storage');
    let done = false;
    const finish = (err) => {
      if (done) return;
      done = true;
      if (err) storageRefused(err.message || String(err));
      else storage = 'ok';
      Module.removeRunDependency('gorvo-storage');
    };
    // Some browsers never answer when storage is switched off.
    const timer = setTimeout(() => finish(new Error('the storage did not answer')), 4000);
    FS.syncfs(true, (err) => {
      clearTimeout(timer);
      finish(err);
    });
  }

  window.gorvoStarted = function () {
    started = true;
    $('loading').classList.add('hidden');
    console.log('gorvo: started');
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  };
  window.gorvoRunEnded = function (status) {
    // The module's memory only grows: its size now is the most the run ever used.
    if (Module.HEAP8) console.log('gorvo: memory at most ' + Module.HEAP8.length + ' bytes');
    console.log('gorvo: the run ended with status ' + status);
    problem(status === 0 ? 'The game has ended.' : 'The game stopped (status ' + status + ').', true);
    $('retry').textContent = 'Play again';
  };

  window.Module = {
    canvas: $('canvas'),
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [mountStorage],
    setStatus: (text) => {
      if (!text) return;
      const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) $('progress').style.width = Math.round((100 * Number(m[1])) / Number(m[2])) + '%';
      $('status').textContent = text.startsWith('Downloading') ? 'Loading the game…' : 'Starting…';
    },
    onAbort: (what) => {
      console.error('gorvo: aborted: ' + what);
      if (!started) problem('The game could not be loaded. Check the connection and try again.', true);
      else problem('The game stopped unexpectedly. Your saved progress is kept.', true);
    },
  };

  // Fewer pixels to draw, for testers on a software-drawn browser: ?pixels=N.
  if (/^[0-9]{4,8}$/.test(q.get('pixels') || '')) Module.gorvoCanvasPixels = Number(q.get('pixels'));

  // A download that fails before the game starts (the data, the module) says so.
  window.addEventListener('error', (e) => {
    if (started) return;
    console.error('gorvo: ' + (e.message || 'a file failed to load'));
    problem('The game could not be loaded. Check the connection and try again.', true);
  });

  // A phone game: the first tap asks for the full screen, turned to landscape where the browser
  // allows; sound waits for a gesture in every browser.
  let firstTouch = true;
  function audio(on) {
    if (started && Module.ccall) Module.ccall('gorvo_page_audio', null, ['number'], [on ? 1 : 0]);
  }
  function gesture(e) {
    audio(true);
    $('canvas').focus({ preventScroll: true });
    if (!firstTouch || e.pointerType !== 'touch') return;
    firstTouch = false;
    const el = document.documentElement;
    const ask = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!ask) return;
    Promise.resolve(ask.call(el, { navigationUI: 'hide' }))
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  }
  document.addEventListener('pointerdown', gesture, true);
  document.addEventListener('keydown', () => audio(true), true);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      audio(false);
      window.gorvoFlushStorage();
    } else {
      audio(true);
    }
  });
  window.addEventListener('pagehide', () => window.gorvoFlushStorage());

  // Nothing of the page itself moves under the fingers.
  const stop = (e) => e.preventDefault();
  document.addEventListener('contextmenu', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('touchmove', stop, { passive: false });

  // The installed game starts with no network.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('gorvo: no offline copy: ' + e.message));
  }

  const script = document.createElement('script');
  script.src = 'gorvo-game.js';
  script.onerror = () => problem('The game could not be loaded. Check the connection and try again.', true);
  document.body.appendChild(script);
})();
