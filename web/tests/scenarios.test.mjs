// SPDX-License-Identifier: GPL-3.0-or-later
// What a pupil does with the page, as the window's main tests do it with the window: typing a
// program, stepping, running, a failure report and its grace, the opcode menu, the help panel.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
    cannot, closePages, counts, instruction, launch, longPress, openPage, openTab, operand,
    pointerRow, reportOpen, root, scriptErrors, tap, typeProgram, wheelNotch,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

test('typed rows are what the step reads, and a count button adds a match', async () => {
    const page = await openPage(browser);
    await typeProgram(page, [['inc', '7'], ['dec', '7'], ['isz', '7'], ['jmp', '1'], ['stp', '']]);
    await page.click('#RegisterCountButton7');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 1, 0]);
    await page.click('#StepButton'); // inc 7
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 2, 0]);
    assert.equal(await pointerRow(page), 1);
    await page.click('#StepButton'); // dec 7
    await page.click('#StepButton'); // isz 7: not empty, on to row 4
    await page.click('#StepButton'); // jmp 1
    assert.equal(await pointerRow(page), 4);
    // What is typed last counts, keystroke by keystroke.
    await page.click(operand(1));
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('3');
    await page.click('#StepButton');
    assert.deepEqual(await counts(page), [0, 0, 1, 0, 0, 0, 1, 0]);
    await page.click('#ResetButton');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 0, 0]);
    assert.equal(await pointerRow(page), 1);
    assert.deepEqual(await scriptErrors(page), []);
});

test('a run at 50 ms goes 20 steps a second and Stopp halts it', async () => {
    const page = await openPage(browser);
    await typeProgram(page, [['inc', '1'], ['jmp', '1']]);
    await page.focus('#SpeedBar');
    await page.keyboard.press('Home');
    assert.equal(await page.getAttribute('#SpeedBar', 'aria-valuenow'), '50');
    await page.click('#StartStopButton');
    assert.equal(await page.textContent('#StartStopButton'), 'Stopp');
    await page.waitForFunction(() => document.getElementById('RegisterCountButton1').textContent === '5');
    const start = await page.evaluate(() => performance.now());
    await page.waitForTimeout(3000);
    const [steps, elapsed] = await page.evaluate(() => [
        Number(document.getElementById('RegisterCountButton1').textContent), performance.now()]);
    await page.click('#StartStopButton');
    assert.equal(await page.textContent('#StartStopButton'), 'Start');
    // Every other step is an inc: 10 a second. Generous bounds, the machine is shared.
    const perSecond = 2 * (steps - 5) / ((elapsed - start) / 1000);
    assert.ok(perSecond > 14 && perSecond < 21, `${perSecond} steps a second`);
    const halted = (await counts(page))[0];
    await page.waitForTimeout(300);
    assert.equal((await counts(page))[0], halted);
});

test('a failing step reports once, and the run waits a grace after the report', async () => {
    const page = await openPage(browser);
    await typeProgram(page, [['inc', '1'], ['inc', 'x'], ['jmp', '1']]);
    await page.focus('#SpeedBar');
    await page.keyboard.press('Home');
    await page.click('#StartStopButton');
    await page.waitForSelector('#report[open]');
    assert.equal(await page.textContent('#reportTitle'), 'Zindel -Computer');
    assert.equal(await page.textContent('#reportText'), "'x' is not a valid integer value.");
    assert.equal(await page.textContent('#reportOk'), 'OK');
    assert.equal(await pointerRow(page), 2);
    // No step and no second report while the box is open: the box is modal.
    await page.waitForTimeout(400);
    assert.equal(await page.$$eval('#report[open]', (d) => d.length), 1);
    await page.click('#StepButton', { timeout: 300, force: true }).catch(() => {});
    assert.deepEqual(await counts(page), [1, 0, 0, 0, 0, 0, 0, 0]);
    const closed = await page.evaluate(() => performance.now());
    await page.click('#reportOk');
    assert.equal(await reportOpen(page), false);
    // The row is corrected during the grace: the run goes on with it, no second report.
    await page.fill(operand(2), '2');
    await page.waitForFunction(() => document.getElementById('RegisterCountButton2').textContent !== '0');
    const resumed = await page.evaluate(() => performance.now());
    assert.ok(resumed - closed >= 1400, `resumed ${resumed - closed} ms after the report`);
    assert.equal(await reportOpen(page), false);
    await page.click('#StartStopButton');

    // A row that keeps failing reports again only after each grace.
    await page.fill(operand(2), 'y');
    await page.click('#StartStopButton');
    await page.waitForSelector('#report[open]');
    await page.keyboard.press('Enter');
    const first = await page.evaluate(() => performance.now());
    await page.waitForSelector('#report[open]', { timeout: 5000 });
    const second = await page.evaluate(() => performance.now());
    assert.ok(second - first >= 1400 && second - first < 4000, `${second - first} ms between reports`);
    assert.equal(await page.textContent('#reportText'), "'y' is not a valid integer value.");
    assert.deepEqual(await scriptErrors(page), []);
});

test('the opcode menu opens on instruction cells by mouse, key and long press', async (t) => {
    const page = await openPage(browser, { hasTouch: true });
    const menuItems = () => page.$$eval('#opcodeMenu [role=menuitem]', (items) => items.map((i) => i.textContent));
    await page.click(instruction(3), { button: 'right' });
    assert.equal(await page.isVisible('#opcodeMenu'), true);
    assert.deepEqual(await menuItems(), ['dec', 'inc', 'isz', 'jmp', 'stp']);
    await page.click('#OpcodeIsz');
    assert.equal(await page.isVisible('#opcodeMenu'), false);
    assert.equal(await page.inputValue(instruction(3)), 'isz');

    // By keyboard: the context-menu key, the arrows and Enter; Escape leaves the cell as it was.
    await page.focus(instruction(1));
    if (cannot.contextMenuKey) {
        t.diagnostic(cannot.contextMenuKey);
        await page.keyboard.press('Shift+F10');
    } else {
        await page.keyboard.press('ContextMenu');
    }
    assert.equal(await page.isVisible('#opcodeMenu'), true);
    // Up from the first item goes round to the last, and on up; down from the last to the first.
    const chosen = () => page.evaluate(() => document.activeElement.textContent);
    for (const [key, item] of [['ArrowUp', 'stp'], ['ArrowUp', 'jmp'], ['ArrowDown', 'stp'],
                               ['ArrowDown', 'dec'], ['End', 'stp'], ['Home', 'dec'],
                               ['ArrowDown', 'inc']]) {
        await page.keyboard.press(key);
        assert.equal(await chosen(), item, key);
    }
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue(instruction(1)), 'inc');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'ProgramCell1');
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#opcodeMenu'), false);
    assert.equal(await page.inputValue(instruction(1)), 'inc');
    await page.fill(operand(1), '5');
    await page.click('#StepButton');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 1, 0, 0, 0]);

    // Operand cells keep the browser's own menu.
    await page.click(operand(3), { button: 'right' });
    assert.equal(await page.isVisible('#opcodeMenu'), false);

    // A long press on a touch screen, which has no right button; a tap is a click.
    if (cannot.longPress) {
        t.diagnostic(cannot.longPress);
        await page.click(instruction(5), { button: 'right' });
    } else {
        const [x, y] = await page.$eval(instruction(5), (e) => {
            const r = e.getBoundingClientRect();
            return [r.left + 10, r.top + 10];
        });
        await longPress(page, x, y);
    }
    assert.equal(await page.isVisible('#opcodeMenu'), true);
    await tap(page, '#OpcodeJmp');
    assert.equal(await page.inputValue(instruction(5)), 'jmp');
    assert.deepEqual(await scriptErrors(page), []);
});

test('Hilfe! shows the help panel, which keeps what is written into it', async () => {
    const page = await openPage(browser);
    // The help text of both editions, read from its source: the page shows it as the machine
    // hands it over, blanks, line breaks and umlauts.
    const source = fs.readFileSync(path.join(root, 'src/wording/Wording.cpp'), 'utf8');
    const start = source.indexOf('kHelpText =');
    const literal = source.slice(start, source.indexOf('";', start) + 1);
    const helpText = [...literal.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => JSON.parse(`"${m[1]}"`)).join('');
    assert.equal(helpText.split('\n').length, 16);

    await page.click('#HelpButton');
    assert.equal(await page.textContent('#HelpButton'), 'helpaus');
    assert.equal(await page.isVisible('#HelpPanel'), true);
    assert.equal(await page.inputValue('#HelpPanel'), helpText);
    await page.click('#HelpPanel', { position: { x: 400, y: 250 } });
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\nNotiz: R1 zuerst leeren');
    await page.click('#HelpButton');
    assert.equal(await page.textContent('#HelpButton'), 'help');
    assert.equal(await page.isVisible('#HelpPanel'), false);
    await page.click('#HelpButton');
    assert.equal(await page.textContent('#HelpButton'), 'helpaus');
    assert.equal(await page.inputValue('#HelpPanel'), helpText + '\nNotiz: R1 zuerst leeren');
});

test('the speed bar moves by keys, arrows, groove and wheel as the window\'s does', async () => {
    const page = await openPage(browser);
    const value = async () => Number(await page.getAttribute('#SpeedBar', 'aria-valuenow'));
    await page.focus('#SpeedBar');
    const keys = [['ArrowRight', 120], ['ArrowDown', 140], ['ArrowLeft', 120], ['ArrowUp', 100],
                  ['PageDown', 200], ['PageUp', 100], ['End', 1000], ['ArrowRight', 1000],
                  ['Home', 50], ['ArrowLeft', 50]];
    for (const [key, expected] of keys) {
        await page.keyboard.press(key);
        assert.equal(await value(), expected, key);
    }
    const [x, y] = await page.$eval('#SpeedBar', (e) => {
        const r = e.getBoundingClientRect();
        return [r.left, r.top + r.height / 2];
    });
    await page.mouse.click(x + 84, y); // the right arrow
    assert.equal(await value(), 70);
    await page.mouse.click(x + 4, y); // the left arrow
    assert.equal(await value(), 50);
    await page.mouse.click(x + 60, y); // the groove right of the thumb: a page
    assert.equal(await value(), 150);
    await page.mouse.move(x + 40, y);
    await page.mouse.wheel(0, wheelNotch); // towards the user: slower
    assert.equal(await value(), 170);
    await page.mouse.wheel(0, -wheelNotch);
    await page.mouse.wheel(0, -wheelNotch);
    assert.equal(await value(), 130);
});

test('a second tab with the same page is a machine of its own', async () => {
    const first = await openPage(browser);
    const second = await openTab(first.context(), first.url());
    await typeProgram(first, [['inc', '2']]);
    await first.click('#StepButton');
    await second.click('#RegisterCountButton5');
    assert.deepEqual(await counts(first), [0, 1, 0, 0, 0, 0, 0, 0]);
    assert.deepEqual(await counts(second), [0, 0, 0, 0, 1, 0, 0, 0]);
    assert.equal(await second.inputValue(instruction(1)), 'stp');
    assert.deepEqual([...await scriptErrors(first), ...await scriptErrors(second)], []);
});
