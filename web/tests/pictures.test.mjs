// SPDX-License-Identifier: GPL-3.0-or-later
// The box pictures and the pointer's figures on the page, pixel for pixel as the window paints
// them: tests/data/pictures holds them as the window's own canvas painted them, a box's states
// stacked one under the other in the order test_picture.cpp paints them.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
    closePages, launch, openPage, readPng, root, scriptErrors, typeProgram,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

const recorded = (name) => readPng(path.join(root, 'tests/data/pictures', name));

// A canvas's RGBA bytes, carried out of the page as base64.
async function canvasPixels(page, selector) {
    const base64 = await page.$eval(selector, (canvas) => {
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000)
            text += String.fromCharCode(...data.subarray(i, i + 0x8000));
        return btoa(text);
    });
    return Buffer.from(base64, 'base64');
}

// The first pixel where a canvas differs from a part of a recorded picture, or ''.
function difference(pixels, width, height, picture, top) {
    if (picture.width !== width || picture.height < top + height)
        return `the recorded picture is ${picture.width} x ${picture.height}`;
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const shown = 4 * (y * width + x);
            const at = 4 * ((top + y) * width + x);
            const bothClear = pixels[shown + 3] === 0 && picture.rgba[at + 3] === 0;
            if (!bothClear && pixels.compare(picture.rgba, at, at + 4, shown, shown + 4) !== 0)
                return `pixel ${x}, ${y} is ${[...pixels.subarray(shown, shown + 4)]}, ` +
                    `recorded ${[...picture.rgba.subarray(at, at + 4)]}`;
        }
    }
    return '';
}

// Register 1 through every state the window's pictures record that a pupil can reach: 30
// matches by the count button, ten painted out by steps, a reset, counts below zero and back.
// The recorded far-off matches (the largest counts) change no pixel, so the box then still
// shows the state before them.
test('the boxes are the pictures the window shows, at three screen sizes', async () => {
    for (const [width, height] of [[1024, 768], [800, 600], [640, 480]]) {
        const page = await openPage(browser, { width, height });
        const picture = recorded(`box-${width}x${height}.png`);
        const [w, h] = await page.$eval('#RegisterBox1', (c) => [c.width, c.height]);
        let state = 0;
        const expectRecorded = async (what) => {
            const diff = difference(await canvasPixels(page, '#RegisterBox1'), w, h, picture, h * state++);
            assert.equal(diff, '', `${width} x ${height}: ${what}`);
        };
        await typeProgram(page, [['dec', '1'], ['jmp', '1']]);
        const step = async (times) => {
            for (let i = 0; i < times; ++i)
                await page.click('#StepButton');
        };
        await expectRecorded('new');
        for (let k = 1; k <= 30; ++k) {
            await page.click('#RegisterCountButton1');
            await expectRecorded(`match ${k}`);
        }
        for (let k = 30; k >= 20; --k) {
            await step(k === 30 ? 1 : 2);
            await expectRecorded(`match ${k} painted out`);
        }
        await page.click('#ResetButton');
        await expectRecorded('reset');
        for (const k of [0, -1, -2]) {
            await step(k === 0 ? 1 : 2);
            await expectRecorded(`match ${k} painted out`);
        }
        await page.fill('#ProgramCell1', 'inc');
        for (const k of [-2, -1, 0, 1]) {
            await step(2);
            await expectRecorded(`match ${k}`);
        }
        for (const k of ['the smallest count', 'the largest count', '1000000', '-1000000'])
            await expectRecorded(`far-off match at ${k}`);
        await page.click('#ResetButton');
        await expectRecorded('reset again');
        assert.equal(state * h, picture.height);
        assert.deepEqual(await scriptErrors(page), []);
        await page.context().close();
    }
});

test('the pointer\'s figures are the pictures the window shows', async () => {
    const page = await openPage(browser);
    for (const [id, name] of [['PointerEllipse', 'ellipse'], ['PointerPost', 'post'],
                              ['PointerBar', 'bar'], ['PointerSquare', 'square']]) {
        const [w, h] = await page.$eval(`#${id}`, (c) => [c.width, c.height]);
        assert.equal(difference(await canvasPixels(page, `#${id}`), w, h, recorded(`shape-${name}.png`), 0), '', name);
    }
});
