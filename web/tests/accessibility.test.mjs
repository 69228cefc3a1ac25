// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a screen reader and a keyboard user meet it: the window's German names in the
// browser's accessibility tree, the announcements, the focus order with a visible focus, and
// the page at 200 % zoom.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';

import {
    accessible, cannot, closePages, counts, engine, kRows, launch, openPage, operand,
    scriptErrors, typeProgram,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

const announced = (page) => page.waitForFunction(() => document.getElementById('announcer').textContent)
    .then(() => page.textContent('#announcer'));
async function clearAnnouncement(page) {
    await page.evaluate(() => { document.getElementById('announcer').textContent = ''; });
}

// The role and name the engine computes, as a screen reader gets them.
async function expectAccessible(page, controls) {
    for (const [selector, role, name] of controls) {
        const got = await accessible(page, selector);
        assert.deepEqual([got.role, got.name], [role, name], selector);
    }
}

test('every control has the window\'s German name', async (t) => {
    if (cannot.accessibleNames)
        return t.skip(cannot.accessibleNames);
    const page = await openPage(browser);
    for (let i = 0; i < 5; ++i)
        await page.click('#RegisterCountButton3');
    await page.click('#RegisterCountButton1');
    await page.click('#HelpButton');
    await page.click('#ProgramCell2', { button: 'right' });
    await expectAccessible(page, [
        ['#ProgramCell3', 'textbox', 'Zeile 3, Befehl'], ['#ProgramCell34', 'textbox', 'Zeile 3, Operand'],
        ['#ProgramCell31', 'textbox', 'Zeile 31, Befehl'],
        ['#RegisterNumberButton3', 'button', 'Register 3'], ['#RegisterNumberButton8', 'button', 'Register 8'],
        ['#RegisterCountButton3', 'button', 'Register 3: 5 Streichhölzer, ein Streichholz dazulegen'],
        ['#RegisterCountButton1', 'button', 'Register 1: 1 Streichholz, ein Streichholz dazulegen'],
        ['#RegisterCountButton2', 'button', 'Register 2: 0 Streichhölzer, ein Streichholz dazulegen'],
        ['#RegisterBox3', 'img', 'Register 3: 5 Streichhölzer'], ['#RegisterBox1', 'img', 'Register 1: 1 Streichholz'],
        ['#SpeedBar', 'slider', 'Geschwindigkeit'], ['#HelpPanel', 'textbox', 'Hilfe'],
        ['#opcodeMenu', 'menu', 'Befehle'], ['#OpcodeIsz', 'menuitem', 'isz'],
        ['#SaveButton', 'button', 'Speichern'], ['#LoadButton', 'button', 'Laden'],
        ['#StepButton', 'button', 'Einzelschritt'], ['#StartStopButton', 'button', 'Start'],
        ['#ResetButton', 'button', 'Rücksetzen'], ['#HelpButton', 'button', 'helpaus'],
    ]);
    // The pointer's row is described as such; WebDriver reads names, not descriptions.
    if (engine === 'chromium') {
        for (const cell of [1, 1 + kRows])
            assert.equal((await accessible(page, `#ProgramCell${cell}`)).description, 'Zeiger steht hier');
        for (const cell of [2, 2 + kRows])
            assert.equal((await accessible(page, `#ProgramCell${cell}`)).description, '');
    }

    // Below zero, and the report box by its title.
    await page.keyboard.press('Escape');
    await typeProgram(page, [['dec', '4'], ['x', '']]);
    await page.click('#StepButton');
    await expectAccessible(page, [['#RegisterBox4', 'img', 'Register 4: minus 1 Streichholz']]);
    await page.click('#StepButton');
    await page.waitForSelector('#report[open]');
    await expectAccessible(page, [['#report', 'alertdialog', 'Zindel -Computer']]);
});

// Until the bar first moves the machine steps at its first interval, not at the bar's value.
test('the speed bar is described by the time a step takes', async () => {
    const page = await openPage(browser);
    const described = async () => (engine === 'chromium'
        ? (await accessible(page, '#SpeedBar')).description
        : page.getAttribute('#SpeedBar', 'aria-description'));
    assert.equal(await page.getAttribute('#SpeedBar', 'aria-valuenow'), '100');
    assert.equal(await described(), '55 Millisekunden je Schritt');
    await page.focus('#SpeedBar');
    await page.keyboard.press('ArrowRight');
    assert.equal(await described(), '120 Millisekunden je Schritt');
    await page.keyboard.press('Home');
    assert.equal(await described(), '50 Millisekunden je Schritt');
});

test('what changed is announced as the window announces it', async () => {
    const page = await openPage(browser);
    await page.focus('#RegisterCountButton1');
    await page.keyboard.press('Space');
    assert.equal(await announced(page), 'Register 1: 1 Streichholz');
    await clearAnnouncement(page);
    await page.keyboard.press('Space');
    assert.equal(await announced(page), 'Register 1: 2 Streichhölzer');
    await typeProgram(page, [['dec', '2']]);
    await clearAnnouncement(page);
    await page.click('#StepButton');
    assert.equal(await announced(page), 'Zeiger in Zeile 1. Register 2: minus 1 Streichholz');
    await clearAnnouncement(page);
    await page.click('#ResetButton');
    assert.equal(await announced(page),
                 'Register 1: 0 Streichhölzer. Register 2: 0 Streichhölzer. Zeiger in Zeile 1');
    assert.equal(await page.getAttribute('#announcer', 'aria-live'), 'polite');
});

test('the whole exercise goes by keyboard, in the window\'s focus order, with a visible focus', async () => {
    const page = await openPage(browser);
    const order = [];
    for (let i = 0; i < 8 + 8 + 7 + 6; ++i) {
        await page.keyboard.press('Tab');
        order.push(await page.evaluate(() => document.activeElement.id));
    }
    const expected = [];
    for (let reg = 1; reg <= 8; ++reg)
        expected.push(`RegisterNumberButton${reg}`);
    for (let reg = 1; reg <= 8; ++reg)
        expected.push(`RegisterCountButton${reg}`);
    expected.push('SaveButton', 'LoadButton', 'StepButton', 'StartStopButton', 'ResetButton',
                  'HelpButton', 'SpeedBar');
    for (let row = 1; row <= 3; ++row)
        expected.push(`ProgramCell${row}`, `ProgramCell${row + kRows}`);
    assert.deepEqual(order, expected);
    const outline = await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return [style.outlineStyle, style.outlineWidth, style.outlineColor];
    });
    assert.deepEqual(outline, ['solid', '2px', 'rgb(0, 0, 0)']);

    // Two matches into register 5, a program that moves them to register 6, run by Enter.
    for (let i = 0; i < 6; ++i)
        await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'SpeedBar');
    await page.focus('#RegisterCountButton5');
    await page.keyboard.press('Space');
    await page.keyboard.press('Enter');
    await page.focus('#ProgramCell1');
    for (const text of ['isz', '5', 'jmp', '4', 'stp', '', 'dec', '5', 'inc', '6', 'jmp', '1']) {
        await page.keyboard.press('Control+A');
        await page.keyboard.type(text);
        await page.keyboard.press('Tab');
    }
    assert.equal(await page.inputValue(operand(6)), '1');
    await page.focus('#StepButton');
    for (let i = 0; i < 14; ++i)
        await page.keyboard.press('Enter');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 2, 0, 0]);
    assert.deepEqual(await scriptErrors(page), []);
});

test('at 200 % zoom every control can be reached and used', async (t) => {
    if (cannot.pixelRatio)
        t.diagnostic(cannot.pixelRatio);
    const page = await openPage(browser, { width: 512, height: 384, deviceScaleFactor: 2 });
    const scroll = await page.evaluate(() => [document.scrollingElement.scrollWidth > innerWidth,
                                               document.scrollingElement.scrollHeight > innerHeight]);
    assert.deepEqual(scroll, [true, true]);
    await page.click('#RegisterCountButton8');
    await page.fill(operand(kRows), 'x');
    await page.fill('#ProgramCell1', 'inc');
    await page.fill(operand(1), '8');
    await page.click('#StepButton');
    assert.deepEqual(await counts(page), [0, 0, 0, 0, 0, 0, 0, 2]);
    await page.click('#HelpButton');
    assert.equal(await page.isVisible('#HelpPanel'), true);
    // The focus scrolls what it reaches into view.
    await page.focus('#RegisterCountButton8');
    const inView = await page.$eval('#RegisterCountButton8', (e) => {
        const r = e.getBoundingClientRect();
        return r.right > 0 && r.left < innerWidth && r.bottom > 0 && r.top < innerHeight;
    });
    assert.ok(inView);
});
