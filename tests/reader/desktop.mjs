// A desktop of its own for a screen reader: Xvfb on a free display, a D-Bus
// session and the accessibility bus, speech-dispatcher whose only voice
// writes each utterance to a file, and Orca with its default settings. Every
// run has its own folder for HOME and the XDG folders, its own sockets, and
// ends every process it started, so runs beside each other never meet.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, closeSync, mkdirSync, openSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync,
  existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// Until `condition()` returns something truthy, every 50 ms for at most
// `timeout` ms; then fails saying what it waited for.
export async function waitFor(what, condition, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// What the recording voice runs for each utterance: the time and the text,
// one line, as speech-dispatcher's generic module hands it over (its own
// symbol handling, Debian's, already applied).
const recorder = (file) => `#!/bin/sh
printf '%s\\t%s\\n' "$(date +%s.%N)" "$(printf '%s' "$1" | tr '\\n' ' ')" >> '${file}'
`;

export class Desktop {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'adq-reader-'));
    this.processes = [];
    const home = join(this.dir, 'home'), run = join(this.dir, 'run');
    for (const folder of [home, run, join(home, '.config'), join(home, '.cache'), join(home, '.local/share')])
      mkdirSync(folder, { recursive: true });
    chmodSync(run, 0o700);
    // What is ours in every process's environment: also how leftovers are known.
    this.env = {
      PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: home, XDG_RUNTIME_DIR: run,
      XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DATA_HOME: join(home, '.local/share'), TMPDIR: this.dir, ADQ_READER_RUN: this.dir,
    };
    this.spokenFile = join(this.dir, 'spoken');
    this.orcaLog = join(this.dir, 'orca.debug');
  }

  // Starts `command` in a process group of its own, its output in the run's folder.
  start(name, command, args, env = {}) {
    const out = openSync(join(this.dir, `${name}.out`), 'w');
    const child = spawn(command, args, { env: { ...this.env, ...env }, detached: true, stdio: ['ignore', out, out] });
    closeSync(out);
    this.processes.push(child);
    child.name = name;
    return child;
  }

  async open({ width = 1366, height = 768 } = {}) {
    // Xvfb tells the display it chose through a pipe.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { env: this.env, detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    this.processes.push(xvfb);
    let display = '';
    xvfb.stdio[3].on('data', (data) => { display += data; });
    await waitFor('Xvfb to choose a display', () => display.includes('\n'));
    this.env.DISPLAY = `:${display.trim()}`;

    const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=3'],
      { env: this.env, detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    this.processes.push(bus);
    let address = '';
    bus.stdio[3].on('data', (data) => { address += data; });
    await waitFor('the D-Bus session', () => address.includes('\n'));
    this.env.DBUS_SESSION_BUS_ADDRESS = address.trim();

    // The accessibility bus, and on it the registry, which Orca and the
    // browsers find through the session bus.
    this.start('at-spi', '/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
    await waitFor('the accessibility bus', () => this.busHas('org.a11y.Bus'));

    this.startSpeech();
    await waitFor('speech-dispatcher', () => existsSync(this.speechSocket));
    this.env.SPEECHD_ADDRESS = `unix_socket:${this.speechSocket}`;

    mkdirSync(join(this.dir, 'orca'));
    // The Python that Orca's own launcher names, which has Orca's modules.
    const python = readFileSync('/usr/bin/orca', 'utf8').match(/^#!\s*(\S+)/)[1];
    this.start('orca', python, [join(here, 'orca_launcher.py'), join(this.dir, 'orca'), this.orcaLog]);
    await waitFor('Orca to speak', () => this.spoken().length > 0, 30000);
  }

  busHas(name) {
    try {
      const names = execFileSync('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus',
        '/org/freedesktop/DBus', 'org.freedesktop.DBus.ListNames'], { env: this.env, encoding: 'utf8' });
      return names.includes(`"${name}"`);
    } catch {
      return false;
    }
  }

  // Debian's configuration as it is (its symbol handling above all), with a
  // voice that writes instead of sounding, and no sound device.
  startSpeech() {
    const config = join(this.dir, 'speech-dispatcher');
    mkdirSync(join(config, 'modules'), { recursive: true });
    const script = join(this.dir, 'record-utterance');
    writeFileSync(script, recorder(this.spokenFile), { mode: 0o755 });
    writeFileSync(this.spokenFile, '');
    const system = readFileSync('/etc/speech-dispatcher/speechd.conf', 'utf8').replace(/^Include .*$/mg, '');
    writeFileSync(join(config, 'speechd.conf'), `${system}
AudioOutputMethod "libao"
AddModule "record" "sd_generic" "record.conf"
DefaultModule record
LanguageDefaultModule "en" "record"
`);
    writeFileSync(join(config, 'modules/record.conf'), `GenericExecuteSynth "${script} \\'$DATA\\'"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "record"
`);
    // libao's own driver that plays nothing.
    writeFileSync(join(this.env.HOME, '.libao'), 'default_driver=null\n');
    this.speechSocket = join(this.env.XDG_RUNTIME_DIR, 'speech.sock');
    this.start('speech-dispatcher', 'speech-dispatcher',
      ['-s', '-t', '0', '-C', config, '-c', 'unix_socket', '-S', this.speechSocket, '-L', this.dir]);
  }

  // Each utterance so far: { time (s), text }.
  spoken() {
    return readFileSync(this.spokenFile, 'utf8').split('\n').filter(Boolean).map((line) => {
      const tab = line.indexOf('\t');
      return { time: Number(line.slice(0, tab)), text: line.slice(tab + 1) };
    });
  }

  // What Orca's debug file says it sent to speech, before speech-dispatcher's
  // symbol handling.
  orcaSaid() {
    return readFileSync(this.orcaLog, 'utf8').split('\n')
      .map((line) => line.match(/^SPEECH OUTPUT: '(.*)'/)?.[1]).filter((text) => text !== undefined);
  }

  // Types keys into the display, as a keyboard would (XTEST), named as
  // xdotool names them ("Return", "y", "Down", "Tab").
  key(...keys) {
    execFileSync('xdotool', ['key', '--delay', '60', ...keys], { env: this.env });
  }

  // Until no utterance has come for `quiet` ms (at most `timeout`).
  async quiet(quiet = 1500, timeout = 30000) {
    let count = -1, since = Date.now();
    await waitFor(`speech to stop for ${quiet} ms`, () => {
      const now = this.spoken().length;
      if (now !== count) { count = now; since = Date.now(); }
      return Date.now() - since >= quiet;
    }, timeout);
  }

  // Ends every process started, and what they started: each group asked
  // to end, and made to after five seconds; then whatever carries the run's
  // mark (services a bus started for it).
  async close() {
    const exited = (child) => child.exitCode !== null || child.signalCode !== null;
    const signal = (child, name) => {
      try { process.kill(-child.pid, name); } catch { /* already gone */ }
    };
    const children = this.processes.reverse();
    for (const child of children) signal(child, 'SIGTERM');
    const end = Date.now() + 5000;
    while (children.some((child) => !exited(child)) && Date.now() < end)
      await new Promise((done) => setTimeout(done, 50));
    for (const child of children) {
      if (!exited(child)) signal(child, 'SIGKILL');
      for (const stream of child.stdio) stream?.destroy();
    }
    for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
      try {
        if (readFileSync(`/proc/${pid}/environ`, 'utf8').includes(`ADQ_READER_RUN=${this.dir}\0`))
          process.kill(Number(pid), 'SIGKILL');
      } catch { /* gone, or not ours to read */ }
    }
    // The document portal, which a browser has the bus start, mounts a
    // folder of the run's; its mount outlives it.
    const portal = join(this.env.XDG_RUNTIME_DIR, 'doc');
    if (readFileSync('/proc/self/mounts', 'utf8').includes(` ${portal} `)) {
      try { execFileSync('fusermount', ['-u', '-z', portal]); } catch { execFileSync('umount', ['-l', portal]); }
    }
    if (!process.env.ADQ_READER_KEEP) rmSync(this.dir, { recursive: true, force: true, maxRetries: 10 });
  }
}

// Firefox's first-run pages and its calls home kept out of the way; its
// accessibility as a user has it, on for a screen reader.
const firefoxPrefs = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': '"ignore"',
  'browser.aboutwelcome.enabled': false,
  'browser.startup.page': 0,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'browser.sessionstore.resume_from_crash': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'extensions.pocket.enabled': false,
  'browser.newtabpage.enabled': false,
};

// Opens `url` in a browser on the desktop, as a user would, its window the
// screen's size.
export function openBrowser(desktop, engine, url) {
  const profile = join(desktop.dir, `${engine}-profile`);
  mkdirSync(profile);
  if (engine === 'firefox') {
    writeFileSync(join(profile, 'user.js'),
      Object.entries(firefoxPrefs).map(([name, value]) => `user_pref("${name}", ${value});\n`).join(''));
    return desktop.start('firefox', process.env.FIREFOX || 'firefox-esr',
      ['--no-remote', '--profile', profile, '--kiosk', url]);
  }
  return desktop.start('chromium', process.env.CHROMIUM || 'chromium',
    ['--user-data-dir=' + profile, '--no-first-run', '--no-default-browser-check', '--force-renderer-accessibility',
      '--disable-gpu', '--start-fullscreen', '--kiosk',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), url]);
}
