// Figures for the web pages, printed beside their goals, never checked: the time
// from navigation to the first prompt drawn; each page's bytes and its single
// file's (raw and gzip); a keystroke to its echo in the terminal's rows; and
// ecore_from_iron's winding loop run to its 2^24-turn stop in the page and
// natively, side by side.
//
//   SITE_DIR=build-web/site NODE_PATH=build-web/npm/node_modules \
//   NATIVE_BIN_DIR=build/bin node tests/web/page_bench.js [--quick]
'use strict';

const child_process = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const {
    launch_browser,
    open_page,
    start_static_server,
    type_keys,
    wait_for_state,
    wait_for_text,
} = require('../support/browser/browser_page.js');

const quick = process.argv.includes('--quick');
const site_dir = process.env.SITE_DIR;
const native_bin_dir = process.env.NATIVE_BIN_DIR;
const programs = ['ecore_design', 'ecore_from_iron', 'toroid_design'];
const shared_assets = ['web_protocol.js', 'page.js', 'page.css', 'xterm.js', 'xterm.css'];

const goals = {
    first_prompt_ms: 500,
    page_gzip_kb: 300,
    single_file_gzip_kb: 320,
    frame_ms: 1000 / 60,
    winding_ratio: 2,
};

// A 0.001 x 0.001 cm core at 220 V needs 1.1e10 primary turns: the counter
// stops growing at 2^24 and the program stops with its overflow report.
const winding_keys = '.001\r.001\r3\r220\r12\r1e-14';

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

function percentile(values, p) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

function kilobytes(bytes) { return (bytes / 1024).toFixed(1); }

function gzip_size(bytes) { return zlib.gzipSync(bytes, {level: 9}).length; }

function page_bytes() {
    console.log('Bytes of each page (html + its script with the WebAssembly inside + the shared');
    console.log(`${shared_assets.join(', ')}; goal ${goals.page_gzip_kb} KB gzip) and of`);
    console.log(`its single file (download/, goal ${goals.single_file_gzip_kb} KB gzip), KB:`);
    console.log(
        'page                  raw     gzip   the program\'s script (raw, gzip)   single file (raw, gzip)');
    for (const program of programs) {
        let raw = 0;
        let gzip = 0;
        for (const name of [`${program}.html`, `${program}.js`, ...shared_assets]) {
            const bytes = fs.readFileSync(path.join(site_dir, name));
            raw += bytes.length;
            gzip += gzip_size(bytes);
        }
        const script = fs.readFileSync(path.join(site_dir, `${program}.js`));
        const single = fs.readFileSync(path.join(site_dir, 'download', `${program}.html`));
        console.log(
            `${program.padEnd(18)} ${kilobytes(raw).padStart(7)} ${
                kilobytes(gzip).padStart(8)}   ` +
                `${`${kilobytes(script.length)}, ${kilobytes(gzip_size(script))}`.padEnd(34)}` +
                `${kilobytes(single.length)}, ${kilobytes(gzip_size(single))}`,
        );
    }
}

// In the page, from its first script on: the time the first prompt's "?" is
// in the terminal's rows, checked every frame; and for each key typed, the
// time from its keydown to the first change of the rows that shows it, and in
// how many frames: the page's frames are counted by a callback that runs
// first in each (the terminal draws in a later one), so 1 is the next frame.
function page_clock() {
    window.bench = {first_prompt: null, echoes: [], echo_frames: [], frame: 0};
    const count_frames = () => {
        ++window.bench.frame;
        requestAnimationFrame(count_frames);
    };
    requestAnimationFrame(count_frames);
    const rows_text = () => {
        const rows = document.querySelector('.xterm-rows');
        return rows ? rows.textContent : '';
    };
    const watch_first_prompt = () => {
        if (rows_text().includes('?'))
            window.bench.first_prompt = performance.now();
        else
            requestAnimationFrame(watch_first_prompt);
    };
    requestAnimationFrame(watch_first_prompt);
    document.addEventListener(
        'keydown',
        (event) => {
            if (event.key.length !== 1 || !window.bench.echo_watch)
                return;
            const typed_at = performance.now();
            const typed_in_frame = window.bench.frame;
            const before = window.bench.typed_count;
            const wanted = window.bench.echo_text.slice(0, before + 1);
            const observer = new MutationObserver(() => {
                if (!rows_text().includes(wanted))
                    return;
                observer.disconnect();
                window.bench.echoes.push(performance.now() - typed_at);
                window.bench.echo_frames.push(window.bench.frame - typed_in_frame);
            });
            observer.observe(document.querySelector('.xterm-rows'), {
                subtree: true,
                childList: true,
                characterData: true,
            });
            window.bench.typed_count = before + 1;
        },
        true,
    );
}

async function first_prompt_times(browser, url, samples) {
    const times = [];
    for (let k = 0; k < samples; ++k) {
        const opened = await open_page(browser, 'about:blank');
        try {
            await opened.page.addInitScript(page_clock);
            await opened.page.goto(url, {timeout: 30000});
            await opened.page.waitForFunction(() => window.bench.first_prompt !== null, null, {
                timeout: 10000,
            });
            times.push(await opened.page.evaluate(() => window.bench.first_prompt));
        } finally {
            await opened.close();
        }
    }
    return times;
}

async function echo_times(browser, server, keys) {
    const opened = await open_page(browser, 'about:blank');
    try {
        const page = opened.page;
        await page.addInitScript(page_clock);
        await page.goto(server.url + 'ecore_design.html', {timeout: 30000});
        await wait_for_text(page, '?');
        const text = '1234567890'.repeat(Math.ceil(keys / 10)).slice(0, keys);
        await page.evaluate((echo_text) => {
            Object.assign(window.bench, {echo_watch: true, echo_text, typed_count: 0});
        }, text);
        for (const key of text) {
            await page.keyboard.type(key);
            await page.waitForTimeout(30);  // one key at a time, as a person types
        }
        await page.waitForFunction((count) => window.bench.echoes.length === count, keys, {
            timeout: 10000,
        });
        const {echoes, echo_frames} = await page.evaluate(() => window.bench);
        if (process.env.BENCH_VERBOSE)
            console.log(echoes.map((t) => t.toFixed(1)).join(' '));
        return {echoes, echo_frames};
    } finally {
        await opened.close();
    }
}

// From the last Enter to the end of the run, measured in the page.
async function winding_loop_in_page(browser, server) {
    const opened = await open_page(browser, server.url + 'ecore_from_iron.html');
    try {
        const page = opened.page;
        await type_keys(page, winding_keys);
        await page.evaluate(() => {
            window.bench_loop = {};
            document.addEventListener(
                'keydown', () => (window.bench_loop.start = performance.now()), true);
            new MutationObserver(() => {
                if (document.body.dataset.state === 'ended')
                    window.bench_loop.end = performance.now();
            }).observe(document.body, {attributes: true});
        });
        await page.keyboard.press('Enter');
        await wait_for_state(page, 'ended', 300000);
        await wait_for_text(page, 'Error 6');
        return await page.evaluate(() => (window.bench_loop.end - window.bench_loop.start) / 1000);
    } finally {
        await opened.close();
    }
}

// The same keys to the native program, its screens going out as plain text.
function winding_loop_native() {
    const program = path.join(native_bin_dir, 'ecore_from_iron');
    const started = process.hrtime.bigint();
    const run = child_process.spawnSync(program, [], {
        input: winding_keys.replaceAll('\r', '\n') + '\n',
        timeout: 300000,
        stdio: ['pipe', 'pipe', 'pipe'],
    });
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    if (!run.stdout.toString().includes('Error 6'))
        throw new Error(`${program}: no overflow report`);
    return seconds;
}

async function main() {
    page_bytes();
    const server = await start_static_server();
    const browser = await launch_browser();
    try {
        const samples = quick ? 1 : 10;
        const starts = await first_prompt_times(browser, server.url + 'ecore_design.html', samples);
        console.log(
            `\nNavigation to the first prompt drawn (goal ${goals.first_prompt_ms} ms), ${
                samples} loads each:\n` +
                `  ecore_design, loopback server: median ${median(starts).toFixed(0)} ms, slowest ${
                    Math.max(...starts).toFixed(0)} ms`,
        );
        const single_starts = await first_prompt_times(
            browser, 'file://' + path.resolve(site_dir, 'download', 'ecore_design.html'), samples);
        console.log(
            `  its single file, file://: median ${median(single_starts).toFixed(0)} ms, slowest ${
                Math.max(...single_starts).toFixed(0)} ms`);
        const typed = await echo_times(browser, server, quick ? 3 : 61);
        const [first_echo, ...echoes] = typed.echoes;
        const frames = typed.echo_frames.slice(1);
        console.log(
            `A keystroke to its echo in the terminal's rows: the first key (which also opens the ` +
                `page's audio) ${first_echo.toFixed(1)} ms; the ${
                    echoes.length} after it: median ` +
                `${median(echoes).toFixed(1)} ms, 95th percentile ${
                    percentile(echoes, 95).toFixed(1)} ms, ` +
                `slowest ${Math.max(...echoes).toFixed(1)} ms (goal: within one frame, ${
                    goals.frame_ms.toFixed(1)} ms at 60 Hz)`,
        );
        const in_next_frame = frames.filter((count) => count <= 1).length;
        console.log(
            `  in frames: the next frame for ${in_next_frame} of ${
                frames.length}, 95th percentile ` +
            `${percentile(frames, 95)}, most ${Math.max(...frames)}`);
        if (quick)
            return;
        // Interleaved, the fastest of three each: the machine's load moves both alike.
        const page_runs = [];
        const native_runs = [];
        for (let k = 0; k < 3; ++k) {
            page_runs.push(await winding_loop_in_page(browser, server));
            if (native_bin_dir)
                native_runs.push(winding_loop_native());
        }
        const page_seconds = Math.min(...page_runs);
        const native_seconds = native_bin_dir ? Math.min(...native_runs) : NaN;
        console.log(
            `ecore_from_iron's winding loop to 2^24 turns (fastest of 3): page ` +
            `${page_seconds.toFixed(2)} s, native ${native_seconds.toFixed(2)} s, ratio ` +
            `${(page_seconds / native_seconds).toFixed(2)} (goal ${goals.winding_ratio}, so ${
                (page_seconds / native_seconds / goals.winding_ratio).toFixed(2)} of it)`);
    } finally {
        await browser.close();
        await server.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
