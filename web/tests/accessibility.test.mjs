// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a screen reader and a keyboard user meet it: the window's German names in the
// browser's accessibility tree, the announcements, the focus order with a visible focus, and
// the page at 200 % zoom.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { counts, kRows, launch, openPage, operand, typeProgram } from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

// Role and name of every node in the browser's accessibility tree; description by name.
async function tree(page) {
    const session = await page.context().newCDPSession(page);
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    await session.detach();
    return nodes.filter((n) => !n.ignored && n.name?.value).map((n) => ({
        role: n.role?.value, name: n.name.value,
        description: n.description?.value ?? '',
    }));
}
const has = (nodes, role, name) => nodes.some((n) => n.role === role && n.name === name);

const announced = (page) => page.waitForFunction(() => document.getElementById('announcer').textContent)
    .then(() => page.textContent('#announcer'));
async function clearAnnouncement(page) {
    await page.evaluate(() => { document.getElementById('announcer').textContent = ''; });
}

test('every control has the window\'s German name', async () => {
    const page = await openPage(browser);
    for (let i = 0; i < 5; ++i)
        await page.click('#RegisterCountButton3');
    await page.click('#RegisterCountButton1');
    await page.click('#HelpButton');
    await page.click('#ProgramCell2', { button: 'right' });
    const nodes = await tree(page);
    const expected = [
        ['textbox', 'Zeile 3, Befehl'], ['textbox', 'Zeile 3, Operand'], ['textbox', 'Zeile 31, Befehl'],
        ['button', 'Register 3'], ['button', 'Register 8'],
        ['button', 'Register 3: 5 Streichhölzer, ein Streichholz dazulegen'],
        ['button', 'Register 1: 1 Streichholz, ein Streichholz dazulegen'],
        ['button', 'Register 2: 0 Streichhölzer, ein Streichholz dazulegen'],
        ['image', 'Register 3: 5 Streichhölzer'], ['image', 'Register 1: 1 Streichholz'],
        ['slider', 'Geschwindigkeit'], ['textbox', 'Hilfe'], ['menu', 'Befehle'],
        ['menuitem', 'isz'], ['button', 'Speichern'], ['button', 'Laden'], ['button', 'Einzelschritt'],
        ['button', 'Start'], ['button', 'Rücksetzen'], ['button', 'helpaus'],
    ];
    for (const [role, name] of expected)
        assert.ok(has(nodes, role, name), `${role} "${name}"`);
    const row1 = nodes.filter((n) => n.name.startsWith('Zeile 1,'));
    assert.ok(row1.length >= 2 && row1.every((n) => n.description === 'Zeiger steht hier'));
    assert.ok(nodes.filter((n) => n.name.startsWith('Zeile 2,')).every((n) => n.description === ''));

    // Below zero, and the report box by its title.
    await page.keyboard.press('Escape');
    await typeProgram(page, [['dec', '4'], ['x', '']]);
    await page.click('#StepButton');
    assert.ok(has(await tree(page), 'image', 'Register 4: minus 1 Streichholz'));
    await page.click('#StepButton');
    await page.waitForSelector('#report[open]');
    assert.ok(has(await tree(page), 'dialog', 'Zindel -Computer'));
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
    assert.deepEqual(page.errors, []);
});

test('at 200 % zoom every control can be reached and used', async () => {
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
