// SPDX-License-Identifier: GPL-3.0-or-later
// The page's controls where the desktop window has them, at the three screen sizes, with the
// window's worked numbers as the oracle.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';

import {
    closePages, counts, kRows, launch, openPage, pointerRow, rectOf, scriptErrors,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

// Where a cell stands inside the grid, which scrolls in its frame.
const inGrid = (page, selector) => page.$eval(selector, (e) => {
    const grid = document.getElementById('grid').getBoundingClientRect();
    const r = e.getBoundingClientRect();
    return [r.left - grid.left, r.top - grid.top, r.width, r.height];
});

test('the machine area follows the worked numbers at 1024 x 768 and 800 x 600', async () => {
    const sizes = [
        { width: 1024, height: 768, boxPanel: [602, 102, 307, 614], numberX: 577, countX: 911,
          grid: [34, 102, 397, 614], box: [15, 277, 68], tops: [7, 82, 158, 234, 310, 386, 462, 538],
          columns: [[0, 51], [51, 68], [119, 51]], ellipse: 170 },
        { width: 800, height: 600, boxPanel: [470, 80, 240, 480], numberX: 445, countX: 712,
          grid: [26, 80, 360, 480], box: [12, 216, 53], tops: [6, 65, 124, 183, 243, 302, 361, 420],
          columns: [[0, 40], [40, 53], [93, 40]], ellipse: 133 },
    ];
    for (const s of sizes) {
        const page = await openPage(browser, s);
        const what = `${s.width} x ${s.height}`;
        assert.deepEqual(await rectOf(page, '#BoxPanel'), s.boxPanel, what);
        assert.deepEqual(await rectOf(page, '#NumberPanel'), [s.numberX, s.boxPanel[1], 23, s.boxPanel[3]], what);
        assert.deepEqual(await rectOf(page, '#CountPanel'), [s.countX, s.boxPanel[1], 30, s.boxPanel[3]], what);
        assert.deepEqual(await rectOf(page, '#ProgramArea'), s.grid, what);
        const [left, top] = s.boxPanel;
        const [boxLeft, boxWidth, rowHeight] = s.box;
        for (let reg = 1; reg <= 8; ++reg) {
            const y = top + s.tops[reg - 1];
            assert.deepEqual(await rectOf(page, `#RegisterBox${reg}`), [left + boxLeft, y, boxWidth, rowHeight], `${what} box ${reg}`);
            assert.deepEqual(await rectOf(page, `#RegisterNumberButton${reg}`), [s.numberX + 1, y, 21, rowHeight], `${what} number ${reg}`);
            assert.deepEqual(await rectOf(page, `#RegisterCountButton${reg}`), [s.countX + 1, y, 28, rowHeight], `${what} count ${reg}`);
        }
        for (const row of [1, 2, 17, kRows]) {
            for (const [column, [x, w]] of s.columns.entries()) {
                const cell = row + column * kRows;
                assert.deepEqual(await inGrid(page, `#ProgramCell${cell}`), [x, 24 * (row - 1), w, 24], `${what} cell ${cell}`);
            }
        }
        // The grid's frame is two pixels wide, as the window's sunken panel.
        const grid = await rectOf(page, '#grid');
        assert.deepEqual(grid.slice(0, 2), [s.grid[0] + 2, s.grid[1] + 2], what);
        assert.deepEqual(await inGrid(page, '#PointerEllipse'), [s.ellipse, 5, 193, 17], what);
        assert.deepEqual(await inGrid(page, '#PointerSquare'), [s.ellipse + 184, 8, 9, 9], what);
        assert.deepEqual(await inGrid(page, '#PointerPost'), [s.ellipse + 64, 5, 9, 17], what);
        assert.deepEqual(await inGrid(page, '#PointerBar'), [s.ellipse + 128, 5, 57, 9], what);
        assert.deepEqual(await scriptErrors(page), []);
        await page.context().close();
    }
});

test('at 640 x 480 the machine area overlaps the commands and the page scrolls', async () => {
    const page = await openPage(browser, { width: 640, height: 480 });
    assert.deepEqual((await rectOf(page, '#BoxPanel')).slice(0, 2), [376, 64]);
    assert.equal((await rectOf(page, '#NumberPanel'))[0], 351);
    const [left, , width] = await rectOf(page, '#ProgramArea');
    assert.deepEqual([left, left + width], [21, 354]);
    const bar = await rectOf(page, '#SpeedBar');
    const panel = await rectOf(page, '#BoxPanel');
    assert.ok(bar[0] + bar[2] > panel[0] && bar[1] + bar[3] > panel[1], 'the speed bar overlaps the box panel');
    // The commands need 675 pixels of width.
    assert.ok(await page.evaluate(() => document.scrollingElement.scrollWidth) >= 675);
    await page.evaluate(() => scrollTo(100, 0));
    assert.ok(await page.evaluate(() => scrollX) > 0);
});

test('the commands stand as designed, with their captions, stacked in the design order', async () => {
    const page = await openPage(browser);
    const commands = [
        ['#SaveButton', [40, 16, 89, 33], 'Speichern'], ['#LoadButton', [152, 16, 89, 33], 'Laden'],
        ['#StepButton', [264, 16, 89, 33], 'Einzelschritt'], ['#StartStopButton', [376, 16, 89, 33], 'Start'],
        ['#ResetButton', [488, 16, 89, 33], 'Rücksetzen'], ['#HelpButton', [600, 16, 75, 33], 'Hilfe!'],
        ['#SpeedBar', [376, 56, 89, 13], ''],
    ];
    for (const [selector, geometry, caption] of commands) {
        assert.deepEqual(await rectOf(page, selector), geometry, selector);
        assert.equal(await page.$eval(selector, (e) => e.firstChild?.nodeType === 3 ? e.textContent : ''), caption);
    }
    assert.equal(await page.isVisible('#HelpPanel'), false);
    await page.click('#HelpButton');
    assert.deepEqual(await rectOf(page, '#HelpPanel'), [264, 96, 529, 289]);
    // The help panel lies above the register panels and below the grid and the help button.
    const topmost = (x, y) => page.evaluate(([x, y]) => {
        const e = document.elementFromPoint(x, y);
        return e.closest('[id]').id;
    }, [x, y]);
    assert.equal(await topmost(700, 300), 'HelpPanel');
    assert.notEqual(await topmost(300, 300), 'HelpPanel');
    assert.equal(await topmost(620, 30), 'HelpButton');
    assert.equal(await page.title(), 'Der Zindel-Computer (Simulator des Zindel-Teams)');
});

test('a new page shows the new machine', async () => {
    const page = await openPage(browser);
    const texts = await page.$$eval('#grid input', (inputs) =>
        inputs.map((i) => [Number(i.id.slice('ProgramCell'.length)), i.value, i.disabled]));
    assert.equal(texts.length, 3 * kRows);
    for (const [cell, text, disabled] of texts) {
        const expected = cell === 1 ? 'stp' : cell > 2 * kRows ? String(cell - 2 * kRows) : '';
        assert.equal(text, expected, `cell ${cell}`);
        assert.equal(disabled, cell > 2 * kRows, `cell ${cell}`);
    }
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 0, 0]);
    assert.equal(await pointerRow(page), 1);
    const bar = await page.$eval('#SpeedBar', (e) => [e.getAttribute('aria-valuemin'),
        e.getAttribute('aria-valuemax'), e.getAttribute('aria-valuenow')]);
    assert.deepEqual(bar, ['50', '1000', '100']);
});
