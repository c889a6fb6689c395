// The site in a real browser (headless chromium): each program's worked examples
// typed into its page as a person types them, against the whole-screen fixtures
// of the terminal tests; the re-asks' tones; the stop key and the Stop button;
// the error stop; a new run after the end; the site from a loopback static
// server and from file://; and never a problem reported in the page's console.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');

const {
    file_url,
    launch_browser,
    open_page,
    place_of_check_after,
    read_fixture,
    read_screen,
    start_static_server,
    type_keys,
    wait_for_fixture,
    wait_for_state,
    wait_for_text,
} = require('../support/browser_page.js');

const tone_frequency = 1193182 / 1492;
const tone_seconds = 0.247;
// The pause after beep_times' tone: 8 ticks of the 18.2 Hz clock, the first
// one partial, so never less than 7 ticks.
const shortest_pause = (7 * 65536) / 1193182;

const test_timeout = {
    timeout: 90000
};

let browser = null;
let server = null;

before(async () => {
    server = await start_static_server();
    browser = await launch_browser();
});

after(async () => {
    if (browser)
        await browser.close();
    if (server)
        await server.close();
});

// Opens `page_name` from the loopback server (or `url`), runs `body` with it,
// then checks that the page reported no problem; the page is closed whatever
// happens.
async function with_page(page_name, body, url = server.url + page_name, options = {}) {
    const opened = await open_page(browser, url, options);
    try {
        await body(opened.page);
        assert.deepEqual(opened.problems, [], 'problems reported in the page');
    } finally {
        await opened.close();
    }
}

async function tone_starts(page) { return page.evaluate(() => window.tone_starts); }

async function exit_status(page) { return page.evaluate(() => document.body.dataset.exitStatus); }

// What the terminal shows after an end: the alternate screen left, the last
// screen's text written for the shell (rows 1 to the last that is not blank,
// each with a line end) on the page that was there before the first run.
function carried_text_rows(fixture_path) {
    const rows = read_fixture(fixture_path).rows.map((row) => row.trimEnd());
    let last = rows.length;
    while (last > 0 && rows[last - 1] === '') --last;
    const lines = [...rows.slice(0, last), ''];
    const visible = lines.slice(-25);
    while (visible.length < 25) visible.push('');
    return visible;
}

async function shown_rows_trimmed(page) {
    return (await read_screen(page)).rows.map((row) => row.trimEnd());
}

const worked_examples = [
    {
        program: 'ecore_design',
        keys: '220\r12\r1\r',
        screen: 'ecore_design/screens/example_220_12_1.txt'
    },
    {
        program: 'ecore_design',
        keys: '127\r6.3\r0.3\r',
        screen: 'ecore_design/screens/example_127_6.3_0.3.txt'
    },
    {
        program: 'ecore_from_iron',
        keys: '2\r3\r3\r220\r12\r1.5\r',
        screen: 'ecore_from_iron/screens/worked_example.txt'
    },
    {
        program: 'ecore_from_iron',
        keys: '2\r3\r10\r220\r12\r1.5\r',
        screen: 'ecore_from_iron/screens/bobbin_height_10.txt'
    },
    {
        program: 'toroid_design',
        keys: '230\r9\r0.8\r340\r',
        screen: 'toroid_design/screens/example_class1.txt'
    },
    {
        program: 'toroid_design',
        keys: '220\r15\r1.2\r310\r',
        screen: 'toroid_design/screens/example_class2.txt'
    },
    {
        program: 'toroid_design',
        keys: '220\r24\r2\r330\r',
        screen: 'toroid_design/screens/example_class4_low.txt'
    },
    {
        program: 'toroid_design',
        keys: '220\r36\r2.5\r360\r',
        screen: 'toroid_design/screens/example_class4_high.txt'
    },
];

describe('worked examples', () => {
    for (const example of worked_examples) {
        test(
            `${example.program}: ${JSON.stringify(example.keys)} shows ${
                path.basename(example.screen)}`,
            test_timeout, async () => {
                await with_page(`${example.program}.html`, async (page) => {
                    await wait_for_fixture(page, `${example.program}/screens/start.txt`);
                    await type_keys(page, example.keys);
                    await wait_for_fixture(page, example.screen);
                    assert.equal(
                        (await read_screen(page)).cursor.visible, true,
                        'the answer is being edited');
                    if (example.screen.endsWith('example_220_12_1.txt') && process.env.SCREENSHOT)
                        await page.screenshot({path: process.env.SCREENSHOT});
                });
            });
    }
});

describe('tones', () => {
    test(
        'ecore_design: an unknown exit answer sounds one tone and asks again; two are paced',
        test_timeout, async () => {
            await with_page('ecore_design.html', async (page) => {
                await type_keys(page, '220\r12\r1\rx\r');
                await wait_for_fixture(page, 'ecore_design/screens/asked_again.txt');
                let starts = await tone_starts(page);
                assert.equal(starts.length, 1);
                assert.ok(
                    Math.abs(starts[0].frequency - tone_frequency) < 0.01,
                    `${starts[0].frequency} Hz`);

                // Typed at once: the second tone waits for the first one's pause.
                await type_keys(page, 'x\r');
                await page.waitForFunction(
                    () => window.tone_starts.length === 2, null, {timeout: 10000});
                starts = await tone_starts(page);
                const apart = (starts[1].asked_at - starts[0].asked_at) / 1000;
                assert.ok(apart >= shortest_pause - 0.002, `tones ${apart} s apart`);
                await wait_for_fixture(page, 'ecore_design/screens/asked_again.txt');
            });
        });

    test(
        'ecore_from_iron: re-asks typed ahead sound their tones back to back', test_timeout,
        async () => {
            await with_page('ecore_from_iron.html', async (page) => {
                await type_keys(page, '2');  // a key: the gesture that lets the page sound
                // The rest arrives at once, as a paste does: three re-asks in one go.
                await page.evaluate(
                    () => window.program_page.terminal.input('\r3\r0\r0\r0\r3\r220\r12\r'));
                await wait_for_fixture(
                    page, 'ecore_from_iron/screens/bobbin_and_voltage_reasks.txt');
                const starts = await tone_starts(page);
                assert.equal(starts.length, 3);
                for (let k = 1; k < starts.length; ++k)
                    assert.ok(
                        Math.abs(starts[k].when - starts[k - 1].when - tone_seconds) < 1e-6,
                        `tone ${k + 1} starts ${
                            starts[k].when - starts[k - 1].when} s after the one before`);
            });
        });
    test('the end waits for every tone laid out to be heard', test_timeout, async () => {
        await with_page('ecore_from_iron.html', async (page) => {
            await type_keys(page, '2');
            await page.evaluate(
                () => window.program_page.terminal.input('\r3\r0\r0\r0\r3\r220\r12\r'));
            await page.waitForFunction(
                () => window.tone_starts.length === 3, null, {timeout: 10000});
            await page.keyboard.press('Control+C');
            await wait_for_state(page, 'ended');
            const starts = await tone_starts(page);
            const ended_at = await page.evaluate(() => window.audio_time_at_end);
            const last_end = starts[2].when + tone_seconds;
            assert.ok(
                ended_at >= last_end - 0.003,
                `the run ended at ${ended_at} s, the last tone ends at ${last_end} s`);
        });
    });
});

// What each program does with the answer at its exit prompt, typed after its
// first worked example.
const exit_answers = [
    {
        program: 'ecore_from_iron',
        keys: '2\r3\r3\r220\r12\r1.5\rx\r',
        screen: 'ecore_from_iron/screens/worked_example.txt',
        what: 'another answer shows the same results again, without a tone',
    },
    {
        program: 'ecore_from_iron',
        keys: '2\r3\r3\r220\r12\r1.5\rn\r',
        screen: 'ecore_from_iron/screens/start.txt',
        what: 'n starts a new calculation',
    },
    {
        program: 'toroid_design',
        keys: '230\r9\r0.8\r340\ryes\r',
        screen: 'toroid_design/screens/exit_prompt_again.txt',
        what: 'another answer asks again, without a tone',
    },
];

describe('exit prompts', () => {
    for (const answer of exit_answers) {
        test(`${answer.program}: ${answer.what}`, test_timeout, async () => {
            await with_page(`${answer.program}.html`, async (page) => {
                await type_keys(page, answer.keys);
                await wait_for_fixture(page, answer.screen);
                assert.deepEqual(await tone_starts(page), []);
                assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
            });
        });
    }
});

describe('endings and new runs', () => {
    test(
        'Ctrl+C ends the run with the last screen left; Enter starts a new one', test_timeout,
        async () => {
            await with_page('ecore_from_iron.html', async (page) => {
                await wait_for_fixture(page, 'ecore_from_iron/screens/start.txt');
                await page.keyboard.press('Control+C');
                await wait_for_state(page, 'ended');
                assert.equal(await exit_status(page), '0');
                assert.deepEqual(
                    await shown_rows_trimmed(page),
                    carried_text_rows('ecore_from_iron/screens/start.txt'));
                assert.equal(await page.isVisible('#again'), true);

                await page.keyboard.press('Enter');
                await wait_for_state(page, 'running');
                await wait_for_fixture(page, 'ecore_from_iron/screens/start.txt');
                await type_keys(page, '2\r3\r3\r220\r12\r1.5\r');
                await wait_for_fixture(page, 'ecore_from_iron/screens/worked_example.txt');
            });
        });

    test(
        'the Stop button ends the run; the Again button starts a new one', test_timeout,
        async () => {
            await with_page('toroid_design.html', async (page) => {
                await type_keys(page, '230\r9');
                await wait_for_text(page, '=? 9');
                await page.click('#stop');
                await wait_for_state(page, 'ended');
                assert.equal(await exit_status(page), '0');
                assert.equal(await page.isVisible('#stop'), false);
                await page.click('#again');
                await wait_for_fixture(page, 'toroid_design/screens/start.txt');
                // The keyboard still reaches the terminal after the clicks.
                await type_keys(page, '230\r9\r0.8\r340\r');
                await wait_for_fixture(page, 'toroid_design/screens/example_class1.txt');
            });
        });

    test('Y ends the run, N starts a new calculation', test_timeout, async () => {
        await with_page('ecore_design.html', async (page) => {
            await type_keys(page, '220\r12\r1\rN\r127\r6.3\r0.3\r');
            await wait_for_fixture(page, 'ecore_design/screens/example_127_6.3_0.3.txt');
            assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
            await type_keys(page, 'Y\r');
            await wait_for_state(page, 'ended');
            assert.equal(await exit_status(page), '0');
            assert.deepEqual(
                await shown_rows_trimmed(page),
                carried_text_rows('ecore_design/screens/ended.txt'));
            await page.keyboard.press('Enter');
            await wait_for_fixture(page, 'ecore_design/screens/start.txt');
        });
    });

    test('an error stop leaves its report and ends with status 1', test_timeout, async () => {
        await with_page('toroid_design.html', async (page) => {
            await type_keys(page, '220\r15\r0\r310\r');
            const place =
                place_of_check_after('toroid_design', 'turns_per_volt_a = row.turns_numerator_a');
            await wait_for_state(page, 'ended');
            await wait_for_text(page, `Error 11  at pgm-ctr: ${place}`);
            assert.equal(await exit_status(page), '1');
            assert.equal(await page.isVisible('#again'), true);
        });
    });
});

describe('the site from file://', () => {
    test('index.html links each program, which runs as from the server', test_timeout, async () => {
        await with_page('', async (page) => {
            await page.click('a[href=\'ecore_design.html\']');
            await page.waitForURL(/ecore_design\.html$/, {timeout: 10000});
            await wait_for_fixture(page, 'ecore_design/screens/start.txt');
            await type_keys(page, '220\r12\r1\r');
            await wait_for_fixture(page, 'ecore_design/screens/example_220_12_1.txt');
            await type_keys(page, 'Y\r');
            await wait_for_state(page, 'ended');
            await page.keyboard.press('Enter');
            await wait_for_fixture(page, 'ecore_design/screens/start.txt');
            for (const program of ['ecore_from_iron', 'toroid_design']) {
                await page.goto(file_url(`${program}.html`), {timeout: 30000});
                await wait_for_fixture(page, `${program}/screens/start.txt`);
            }
        }, file_url('index.html'));
    });
});

describe('language', () => {
    test(
        'English first where the browser speaks English; a choice starts a new run in it',
        test_timeout, async () => {
            await with_page('ecore_design.html', async (page) => {
                await wait_for_fixture(page, 'ecore_design/screens/en/start.txt');
                await type_keys(page, '220\r12\r1\r');
                await wait_for_fixture(page, 'ecore_design/screens/en/example_220_12_1.txt');
                await page.selectOption('#language', 'ru');
                await wait_for_fixture(page, 'ecore_design/screens/start.txt');
                await type_keys(page, '220\r12\r1\r');
                await wait_for_fixture(page, 'ecore_design/screens/example_220_12_1.txt');
            }, undefined, {locale: 'en-US'});
        });
});
