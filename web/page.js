// One program in the page: an 80x25 xterm.js terminal, the device the console's
// web platform talks to (bytes out, keys in, the tone), and the program's runs,
// each a fresh WebAssembly instance so that it starts as a new process would.
'use strict';

(function() {
const columns = 80;
const rows = 25;
const font_family = '\'DejaVu Sans Mono\', \'Liberation Mono\', Consolas, Menlo, monospace';

// The console's tone: 1193182 / 1492 Hz for 247 ms, a square wave as from a
// PC speaker, not too loud.
const tone_frequency = 1193182 / 1492;
const tone_seconds = 0.247;
const tone_volume = 0.08;

const stop_key = 0x03;
const enter_key = '\r';

// What the device's wait for keys resolves to, as web_terminal.cpp reads it.
const wait_timed_out = 0;
const keys_arrived = 1;
const stop_pressed = 2;

// The IBM PC text palette in ANSI order (SGR 30-37, 90-97).
const pc_theme = {
    foreground: '#aaaaaa',
    background: '#000000',
    cursor: '#aaaaaa',
    black: '#000000',
    red: '#aa0000',
    green: '#00aa00',
    yellow: '#aa5500',
    blue: '#0000aa',
    magenta: '#aa00aa',
    cyan: '#00aaaa',
    white: '#aaaaaa',
    brightBlack: '#555555',
    brightRed: '#ff5555',
    brightGreen: '#55ff55',
    brightYellow: '#ffff55',
    brightBlue: '#5555ff',
    brightMagenta: '#ff55ff',
    brightCyan: '#55ffff',
    brightWhite: '#ffffff',
};

const program = document.body.dataset.program;
const make_instance = window[program + '_program'];
const stop_button = document.getElementById('stop');
const again_button = document.getElementById('again');
const terminal_box = document.getElementById('terminal');
const language_choice = document.getElementById('language');

// The screens' language, as LANGUAGE chooses it on a terminal: English first
// where the browser's own language is English. Another choice starts a new run.
language_choice.value = (navigator.language || '').toLowerCase().startsWith('en') ? 'en' : 'ru';

const terminal = new window.Terminal({
    cols: columns,
    rows: rows,
    fontFamily: font_family,
    fontSize: 16,
    theme: pc_theme,
    scrollback: 1000,
    // The tty's output processing (onlcr) a terminal program's line feeds rely on.
    convertEol: true,
    cursorStyle: 'underline',
});
terminal.open(terminal_box);

// ---- The font sized so that 80x25 cells fill the space below the controls ----

function cell_size_per_pixel_of_font() {
    const probe = document.createElement('span');
    probe.style.cssText =
        'position:absolute;visibility:hidden;white-space:pre;line-height:normal;' +
        'font-size:100px;font-family:' + font_family;
    probe.textContent = 'W'.repeat(columns);
    document.body.appendChild(probe);
    const size = {width: probe.offsetWidth / columns / 100, height: probe.offsetHeight / 100};
    probe.remove();
    return size;
}

function fit_font() {
    const cell = cell_size_per_pixel_of_font();
    const box = terminal_box.getBoundingClientRect();
    const by_width = box.width / (columns * cell.width);
    const by_height = box.height / (rows * cell.height);
    const size = Math.max(6, Math.floor(Math.min(by_width, by_height) - 0.5));
    if (terminal.options.fontSize !== size)
        terminal.options.fontSize = size;
}
fit_font();
window.addEventListener('resize', fit_font);

// ---- The tone: WebAudio, allowed once the user has pressed a key or clicked ----

let audio = null;
let tones_end = 0;  // when the last tone scheduled stops, in the audio clock

function allow_sound() {
    if (audio === null && typeof window.AudioContext === 'function')
        audio = new window.AudioContext();
    if (audio !== null && audio.state === 'suspended')
        audio.resume();
}
document.addEventListener('keydown', allow_sound, true);
document.addEventListener('pointerdown', allow_sound, true);

// One tone, after those still sounding: back to back, no gap.
function sound_tone() {
    if (audio === null)
        return;
    const start = Math.max(audio.currentTime, tones_end);
    const oscillator = audio.createOscillator();
    const volume = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = tone_frequency;
    volume.gain.value = tone_volume;
    oscillator.connect(volume).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(start + tone_seconds);
    tones_end = start + tone_seconds;
}

// What is left of the tones laid out, in ms.
function tones_left() {
    return audio === null ? 0 : Math.max(0, (tones_end - audio.currentTime) * 1000);
}

// ---- One run of the program: its device and its instance ----

let run = null;

// A run left for a new one (another language chosen while it ran) goes quiet:
// it writes nothing more and its waits never end.
function new_device(this_run) {
    const left = () => run !== this_run;
    const never = () => new Promise(() => {});
    return {
        write(bytes) {
            if (!left())
                terminal.write(bytes);
        },
        wait_for_keys(timeout) {
            if (left())
                return never();
            if (this_run.keys.length > 0)
                return keys_arrived;
            return new Promise((resolve) => {
                this_run.wake = (why) => {
                    clearTimeout(this_run.timer);
                    this_run.wake = null;
                    resolve(why);
                };
                if (timeout >= 0)
                    this_run.timer = setTimeout(() => this_run.wake(wait_timed_out), timeout);
            });
        },
        take_keys(capacity) { return Uint8Array.from(this_run.keys.splice(0, capacity)); },
        discard_keys() { this_run.keys.length = 0; },
        sleep(milliseconds) {
            return left() ? never() : new Promise((wake) => setTimeout(wake, milliseconds));
        },
        sound_tone() {
            if (!left())
                sound_tone();
        },
        // Every tone laid out is heard to its end before the run ends. The
        // instance then waits here for good; a new run is a new instance.
        async run_ended(status) {
            await new Promise((wake) => setTimeout(wake, tones_left()));
            if (left())
                return never();
            this_run.ended = true;
            document.body.dataset.state = 'ended';
            document.body.dataset.exitStatus = String(status);
            stop_button.hidden = true;
            again_button.hidden = false;
            return new Promise(() => {});
        },
    };
}

function start_run() {
    const this_run = {keys: [], wake: null, timer: 0, ended: false, instance: null};
    run = this_run;
    document.body.dataset.state = 'running';
    delete document.body.dataset.exitStatus;
    stop_button.hidden = false;
    again_button.hidden = true;
    this_run.instance = {
        device: new_device(this_run),
        preRun: [(instance) => {
            instance.ENV.LANGUAGE = language_choice.value;
        }],
    };
    make_instance(this_run.instance);
    terminal.focus();
}

// The stop key acts as the terminal's interrupt does: the request is set at
// once, and a wait for keys is woken to act on it.
function press_stop() {
    if (run === null || run.ended)
        return;
    if (typeof run.instance._web_stop_key !== 'function') {
        // Before the program has started: read as a key, Ctrl+C is the stop key too.
        run.keys.push(stop_key);
        return;
    }
    run.instance._web_stop_key();
    if (run.wake)
        run.wake(stop_pressed);
}

const encoder = new TextEncoder();

function type_keys(data) {
    if (run.ended) {
        if (data.includes(enter_key))
            start_run();
        return;
    }
    const bytes = encoder.encode(data);
    const stop_at = bytes.indexOf(stop_key);
    const before = stop_at < 0 ? bytes : bytes.subarray(0, stop_at);
    for (const byte of before) run.keys.push(byte);
    if (stop_at >= 0) {
        press_stop();
        // Typed after the stop key: dropped with the rest when the run ends.
        for (const byte of bytes.subarray(stop_at + 1)) run.keys.push(byte);
    }
    if (run.keys.length > 0 && run.wake)
        run.wake(keys_arrived);
}

terminal.onData(type_keys);
stop_button.addEventListener('click', () => {
    press_stop();
    terminal.focus();
});
language_choice.addEventListener('change', () => {
    start_run();
    terminal.focus();
});
again_button.addEventListener('click', () => {
    if (run.ended)
        start_run();
});

// For the page's tests: the terminal whose buffer they read.
window.program_page = {
    terminal: terminal
};

start_run();
})();
