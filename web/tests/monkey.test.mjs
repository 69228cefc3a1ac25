// SPDX-License-Identifier: GPL-3.0-or-later
// A minute of random clicks, taps and keys all over the page, with the seed printed
// (ZINDEL_SEED repeats it, ZINDEL_MONKEY_SECONDS sets the length): no script error, and the page
// still answers afterwards.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';

import {
    cannot, closePages, counts, launch, openPage, pageProcessCrashed, pointerRow, scriptErrors,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

async function monkey(seed, seconds) {
    console.log(`seed ${seed}, ${seconds} s`);
    let state = seed;
    const pick = (n) => {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        return (state >>> 8) % n;
    };
    const page = await openPage(browser, { hasTouch: true });
    // Saving downloads; a file dialog that opens is left unanswered, as a pupil may leave it.
    await page.evaluate(() => { window.showSaveFilePicker = undefined; });
    page.on('filechooser', () => {});
    page.on('download', (d) => d.cancel().catch(() => {}));

    const keys = ['Tab', 'Shift+Tab', 'Enter', 'Space', 'Escape', 'ArrowLeft', 'ArrowRight',
                  'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', 'Shift+F10',
                  'Backspace', 'Delete', 'Control+z', 'Control+a', 'i', 'n', 'c', 'd', 'e', 'j',
                  'm', 'p', 's', 't', 'z', '1', '2', '3', '9', '-',
                  ...(cannot.contextMenuKey ? [] : ['ContextMenu'])];
    const end = Date.now() + seconds * 1000;
    let actions = 0;
    while (Date.now() < end) {
        ++actions;
        const x = pick(1024), y = pick(768);
        switch (pick(9)) {
        case 0: case 1: case 2:
            await page.mouse.click(x, y);
            break;
        case 3:
            await page.mouse.click(x, y, { button: 'right' });
            break;
        case 4:
            await page.touchscreen.tap(x, y);
            break;
        case 5:
            await page.mouse.move(x, y);
            await page.mouse.wheel(0, pick(2) ? 120 : -120);
            break;
        case 6:
            await page.keyboard.insertText(['ä', '€', 'ア', 'inc', '12'][pick(5)]);
            break;
        default:
            await page.keyboard.press(keys[pick(keys.length)]);
        }
        if (pick(50) === 0)
            await page.waitForTimeout(pick(1600));
    }
    console.log(`${actions} actions`);
    assert.deepEqual(await scriptErrors(page), []);

    // Still working: whatever is open is closed, and a reset empties every register.
    for (let i = 0; i < 3 && await page.$eval('#report', (d) => d.open); ++i) {
        await page.click('#reportOk');
        await page.waitForTimeout(50);
    }
    if (await page.textContent('#StartStopButton') === 'Stopp')
        await page.click('#StartStopButton');
    await page.keyboard.press('Escape');
    await page.click('#ResetButton');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 0, 0]);
    assert.equal(await pointerRow(page), 1);
    assert.deepEqual(await scriptErrors(page), []);
}

test('random input raises no script error and leaves the page working', async (t) => {
    const seed = Number(process.env.ZINDEL_SEED ?? Date.now() % 1000000);
    const seconds = Number(process.env.ZINDEL_MONKEY_SECONDS ?? 60);
    try {
        await monkey(seed, seconds);
    } catch (e) {
        // WebKitGTK's web process was seen to crash once under a minute of synthesized input
        // on a loaded machine, in many runs that did not; its driver then answers every command
        // with an unknown error. The page is opened again and the monkey runs once more with a
        // new seed: a second crash fails the test.
        if (!pageProcessCrashed(e))
            throw e;
        t.diagnostic(`the page's process crashed (seed ${seed}); once more with a new seed`);
        await closePages(browser);
        await monkey(seed + 1, seconds);
    }
});
