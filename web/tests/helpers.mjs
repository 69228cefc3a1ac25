// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the built page from disk in Debian's headless Chromium and reads it as a pupil sees it.
import { chromium } from 'playwright-core';

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

export const kRows = 31;
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.ZINDEL_PAGE ?? path.join(root, 'build-web/zindel.html');
export const zindelRun = process.env.ZINDEL_RUN ?? path.join(root, 'build/src/zindel-run/zindel-run');

export function launch() {
    return chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox', '--headless=new'],
    });
}

// A page in a context of its own; page.errors collects every script error it shows.
export async function openPage(browser, { width = 1024, height = 768, ...options } = {}) {
    const context = await browser.newContext({ viewport: { width, height }, ...options });
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    page.on('console', (m) => {
        if (m.type() === 'error')
            page.errors.push(m.text());
    });
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('html[data-ready]');
    return page;
}

export const cell = (n) => `#ProgramCell${n}`;
export const instruction = (row) => cell(row);
export const operand = (row) => cell(row + kRows);

// Types rows of [instruction, operand] from row 1 as a pupil does, one input event each.
export async function typeProgram(page, rows) {
    for (const [i, [word, value]] of rows.entries()) {
        await page.fill(instruction(i + 1), word);
        await page.fill(operand(i + 1), value);
    }
}

export function counts(page) {
    return page.$$eval('#CountPanel button', (buttons) => buttons.map((b) => Number(b.textContent)));
}

// The row the pointer stands beside, from where its ellipse is.
export async function pointerRow(page) {
    const top = await page.$eval('#PointerEllipse', (e) => parseInt(e.style.top, 10));
    return (top - 5) / 24 + 1;
}

export function reportOpen(page) {
    return page.$eval('#report', (d) => d.open);
}

// A folder of the test's own, removed when the test ends.
export function tempDir(t) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zindel-web-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    return dir;
}

// The rectangle of an element on the page, in CSS pixels from the page's origin.
export function rectOf(page, selector) {
    return page.$eval(selector, (e) => {
        const r = e.getBoundingClientRect();
        return [r.left + scrollX, r.top + scrollY, r.width, r.height];
    });
}

// An 8-bit RGB or RGBA PNG without interlacing, as RGBA bytes.
export function readPng(file) {
    const bytes = fs.readFileSync(file);
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const idat = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const data = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6))
                throw new Error(`${file}: not an 8-bit RGB(A) PNG without interlacing`);
            channels = data[9] === 2 ? 3 : 4;
        } else if (type === 'IDAT') {
            idat.push(data);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? rows[y * stride + x - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
            const p = a + b - c;
            const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const predicted = [0, a, b, (a + b) >> 1,
                               pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
            rows[y * stride + x] = (line[x] + predicted) & 0xff;
        }
    }
    const rgba = Buffer.alloc(width * height * 4, 0xff);
    for (let i = 0; i < width * height; ++i)
        for (let k = 0; k < channels; ++k)
            rgba[4 * i + k] = rows[channels * i + k];
    return { width, height, rgba };
}
