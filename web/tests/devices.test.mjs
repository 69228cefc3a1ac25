// SPDX-License-Identifier: GPL-3.0-or-later
// The page as users have it on their devices, with the engine's own scroll bars: no scroll bar
// where the window shows none, the page's where the window has them, and an iPad's touch
// screen with its taps, long presses, on-screen keyboard and pinch zoom.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';

import {
    cannot, closePages, counts, instruction, launch, longPress, openPage, operand, scriptErrors,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch({ scrollbars: true }); });
afterEach(() => closePages(browser));
after(() => browser.close());

// What overflows the viewport, and how much of it a classic scroll bar takes.
const overflow = (page) => page.evaluate(() => {
    const view = document.scrollingElement;
    return {
        wide: view.scrollWidth > view.clientWidth, tall: view.scrollHeight > view.clientHeight,
        pageHeight: view.scrollHeight, barWidth: innerWidth - view.clientWidth,
        barHeight: innerHeight - view.clientHeight,
    };
});

test('no scroll bar on the screens the window fills, the page\'s own where it scrolls', async () => {
    const screens = [
        { width: 1024, height: 768, what: 'a school PC' },
        { width: 1366, height: 768, what: 'a Chromebook' },
        { width: 800, height: 600, what: 'a small screen' },
        { width: 1024, height: 768, hasTouch: true, what: 'an iPad across' },
        { width: 768, height: 1024, hasTouch: true, what: 'an iPad upright' },
    ];
    for (const { what, ...screen } of screens) {
        const page = await openPage(browser, screen);
        const shown = await overflow(page);
        assert.deepEqual(shown, { wide: false, tall: false, pageHeight: screen.height, barWidth: 0, barHeight: 0 },
                         `${what}, ${screen.width} x ${screen.height}`);
        assert.deepEqual(await scriptErrors(page), []);
    }
    // The window scrolls at 640 x 480: its commands need 675 pixels. The page is as tall as the
    // screen, so it scrolls down too where the scroll bar along its foot takes room (WebKitGTK's
    // lie over the page).
    const page = await openPage(browser, { width: 640, height: 480 });
    const shown = await overflow(page);
    assert.deepEqual([shown.wide, shown.tall, shown.pageHeight], [true, shown.barHeight > 0, 480]);
});

// The help panel reaches past a small screen's right and bottom edges: scrolled there, its
// last corner is still the panel's.
test('the whole help panel can be scrolled to on a small screen', async () => {
    for (const [width, height] of [[800, 600], [640, 480]]) {
        const page = await openPage(browser, { width, height });
        await page.click('#HelpButton');
        const corner = await page.evaluate(() => {
            scrollTo(document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight);
            const r = document.getElementById('HelpPanel').getBoundingClientRect();
            const view = document.scrollingElement;
            return [r.right <= view.clientWidth, r.bottom <= view.clientHeight,
                    document.elementFromPoint(r.right - 3, r.bottom - 3)?.id];
        });
        assert.deepEqual(corner, [true, true, 'HelpPanel'], `${width} x ${height}`);
    }
});

test('on a touch screen taps click, a long press opens the menu, the on-screen keyboard types', async (t) => {
    if (cannot.touch)
        return t.skip(cannot.touch);
    // Chromium pinches only a page it takes for a mobile one, as an iPad's browser does.
    const page = await openPage(browser, { width: 1024, height: 768, hasTouch: true,
                                           ...(cannot.pinch ? {} : { isMobile: true }) });
    await page.tap('#RegisterCountButton4');
    await page.tap('#RegisterCountButton4');
    assert.deepEqual(await counts(page), [0, 0, 0, 2, 0, 0, 0, 0]);

    // An on-screen keyboard gives text, not keys.
    await page.tap(instruction(1));
    await page.keyboard.press('Control+a');
    await page.keyboard.insertText('dec');
    await page.tap(operand(1));
    await page.keyboard.insertText('4');
    await page.tap('#StepButton');
    assert.deepEqual(await counts(page), [0, 0, 0, 1, 0, 0, 0, 0]);

    if (cannot.longPress) {
        t.diagnostic(cannot.longPress);
    } else {
        const [x, y] = await page.$eval(instruction(2), (e) => {
            const r = e.getBoundingClientRect();
            return [r.left + 10, r.top + 10];
        });
        await longPress(page, x, y);
        assert.equal(await page.isVisible('#opcodeMenu'), true);
        await page.tap('#OpcodeStp');
        assert.equal(await page.inputValue(instruction(2)), 'stp');
    }

    // Pinching zooms the view, not the layout: the controls keep their places and still work.
    // Headless Chromium carries out no synthetic pinch; its emulation sets the zoom a pinch
    // ends in.
    if (cannot.pinch) {
        t.diagnostic(cannot.pinch);
    } else {
        const before = await page.$eval('#BoxPanel', (e) => e.offsetLeft + ',' + e.offsetTop + ',' + e.offsetWidth);
        const session = await page.context().newCDPSession(page);
        await session.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2 });
        await session.detach();
        assert.ok(await page.evaluate(() => visualViewport.scale) > 1.5);
        assert.equal(await page.$eval('#BoxPanel', (e) => e.offsetLeft + ',' + e.offsetTop + ',' + e.offsetWidth), before);
        // A finger on the zoomed view lands on the cell it covers there (the protocol's touch
        // points are in the page's own coordinates).
        const [x, y] = await page.$eval(instruction(3), (e) => {
            const r = e.getBoundingClientRect();
            return [r.left + 10, r.top + 10];
        });
        await page.touchscreen.tap(x, y);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'ProgramCell3');
    }
    assert.deepEqual(await scriptErrors(page), []);
});
