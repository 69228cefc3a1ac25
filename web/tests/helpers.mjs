// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the built page from disk in one of three engines and reads it as a pupil sees it:
// ZINDEL_ENGINE names it, chromium (Debian's Chromium over Playwright's own protocol), firefox
// (Debian's Firefox ESR over the WebDriver BiDi it has built in) or webkit (WebKitGTK's
// MiniBrowser over its WebDriver, which needs an X display). All three offer the scenarios the
// same part of Playwright's page interface; what one engine cannot do, the helpers below say.
import playwright from 'playwright-core';

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { launchWebKit } from './webdriver-classic.mjs';

export const kRows = 31;
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.ZINDEL_PAGE ?? path.join(root, 'build-web/zindel.html');
export const checkerPagePath = process.env.ZINDEL_CHECKER_PAGE ?? path.join(root, 'build-web/pruefen.html');
export const zindelRun = process.env.ZINDEL_RUN ?? path.join(root, 'build/src/zindel-run/zindel-run');
export const engine = process.env.ZINDEL_ENGINE ?? 'chromium';
if (!['chromium', 'firefox', 'webkit'].includes(engine))
    throw new Error(`ZINDEL_ENGINE=${engine}: chromium, firefox or webkit`);

// The browser for a test file. Headless Chromium hides its scroll bars unless told not to:
// { scrollbars: true } shows them as a user has them. Firefox and WebKit always show theirs.
export function launch({ scrollbars = false } = {}) {
    if (engine === 'webkit')
        return launchWebKit();
    if (engine === 'firefox') {
        return playwright._bidiFirefox.launch({
            executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr', headless: true,
        });
    }
    return playwright.chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox', '--headless=new'],
        ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : [],
    });
}

// WebDriver's wheel turns in pixels. Chromium counts 100 of them a notch of a real wheel (a
// wheelDelta of 120), Firefox and WebKit 40.
export const wheelNotch = engine === 'chromium' ? 100 : 40;

// Why a part of a scenario cannot run in this engine, or '' where it can.
export const cannot = {
    // Playwright's taps in Firefox reach no page: its BiDi client turns on no touch screen.
    // WebKitGTK's driver makes its touches mouse events: there a tap is a click.
    touch: engine === 'firefox' ? 'firefox: its driver\'s taps reach no page' : '',
    // Only Chromium's protocol lets a client hold a finger on the screen.
    longPress: engine === 'chromium' ? '' : `${engine}: its driver has no touch that can be held`,
    // WebDriver's keys have no context-menu key.
    contextMenuKey: engine === 'chromium' ? '' : `${engine}: WebDriver has no context-menu key`,
    // Only Chromium's protocol tells a client of a file chooser and a download. Elsewhere the
    // file goes to the file input as the chooser would give it, and the download is read from
    // the link the page makes.
    fileChooser: engine === 'chromium' ? '' : `${engine}: file chooser and downloads are out of the driver's reach`,
    // A pixel ratio of 2 is emulated by Chromium and Firefox only; in WebKit a 200 % zoom is
    // the same layout in half the pixels.
    pixelRatio: engine === 'webkit' ? 'webkit: no emulated pixel ratio' : '',
    // Pinch zoom needs Chromium's emulation of a zoomed view.
    pinch: engine === 'chromium' ? '' : `${engine}: its driver cannot zoom the view`,
    // Only Chromium's driver gives a folder to a folder picker.
    folderPick: engine === 'chromium' ? '' : `${engine}: its driver picks no folder`,
    // Playwright's BiDi client computes no accessibility tree for Firefox.
    accessibleNames: engine === 'firefox' ? 'firefox: its driver reads no accessible names' : '',
};

// Whether a failure is the page's process gone in WebKit: its driver answers every command
// with an unknown error then.
export const pageProcessCrashed = (e) => engine === 'webkit' && /: unknown error: /.test(e.message);

// The page's script errors, caught by hooks in the page: WebKit's driver reports none itself,
// and a page opened from file:// shows an uncaught exception there only as "Script error.".
function hookErrors() {
    window.zindelErrors = window.zindelErrors ?? [];
    addEventListener('error', (e) => window.zindelErrors.push(e.message));
    addEventListener('unhandledrejection', (e) => window.zindelErrors.push(String(e.reason)));
}

export async function openTab(context, url) {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    page.on('console', (m) => {
        if (m.type() === 'error')
            page.errors.push(m.text());
    });
    await page.goto(url);
    if (engine === 'webkit')
        await page.evaluate(hookErrors);
    await page.waitForSelector('html[data-ready]');
    return page;
}

// A page in a context of its own.
export async function openPage(browser, { width = 1024, height = 768, url, ...options } = {}) {
    if (engine === 'webkit')
        delete options.deviceScaleFactor;
    const context = await browser.newContext({ viewport: { width, height }, ...options });
    if (engine !== 'webkit')
        await context.addInitScript(hookErrors);
    return openTab(context, url ?? pathToFileURL(pagePath).href);
}

// Closes every page that a test left open: many windows at once in one WebKit session take
// each other's input.
export async function closePages(browser) {
    for (const context of browser.contexts())
        await context.close();
}

// Every script error the page has shown so far.
export async function scriptErrors(page) {
    return [...page.errors, ...await page.evaluate(() => window.zindelErrors ?? [])];
}

// Loads a file by the load button and the browser's file chooser.
export async function chooseFile(page, file, button = '#LoadButton', input = '#openFile') {
    if (cannot.fileChooser)
        return page.setInputFiles(input, file);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(button)]);
    await chooser.setFiles(file);
}

// Clicks a button that downloads a file and writes what was downloaded into dir: the path.
export async function clickDownload(page, button, dir) {
    if (cannot.fileChooser) {
        await page.evaluate(() => {
            window.zindelDownload = null;
            const click = HTMLAnchorElement.prototype.click;
            HTMLAnchorElement.prototype.click = function () {
                if (this.download) {
                    const name = this.download;
                    fetch(this.href).then((r) => r.arrayBuffer()).then((bytes) => {
                        window.zindelDownload = { name, bytes: [...new Uint8Array(bytes)] };
                    });
                    return;
                }
                click.call(this);
            };
        });
        await page.click(button);
        await page.waitForFunction(() => window.zindelDownload !== null);
        const { name, bytes } = await page.evaluate(() => window.zindelDownload);
        const file = path.join(dir, name);
        fs.writeFileSync(file, Buffer.from(bytes));
        return file;
    }
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    const file = path.join(dir, download.suggestedFilename());
    await download.saveAs(file);
    return file;
}

// A tap on an element where the engine's driver has a touch screen, else a click.
export const tap = (page, selector) => (cannot.touch ? page.click(selector) : page.tap(selector));

// A finger held on the screen for a while, then lifted.
export async function longPress(page, x, y, ms = 800) {
    const session = await page.context().newCDPSession(page);
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await page.waitForTimeout(ms);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await session.detach();
}

// The role and name that the engine computes for the element a selector finds, in the terms of
// ARIA ('img', not Chromium's 'image').
export async function accessible(page, selector) {
    if (engine === 'webkit') {
        const { role, name } = await page.computed(selector);
        return { role: role === 'image' ? 'img' : role, name };
    }
    const session = await page.context().newCDPSession(page);
    const { root: document } = await session.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: document.nodeId, selector });
    const { nodes } = await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
    await session.detach();
    const node = nodes[0];
    const roles = { image: 'img' };
    const role = node.role?.value ?? '';
    return { role: roles[role] ?? role, name: node.name?.value ?? '', description: node.description?.value ?? '' };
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

// A download of all submissions as the platform packs it, made by Python's zipfile: a folder
// per participant, named "NAME_NUMBER_assignsubmission_file", and what each handed in inside;
// members are [name, content as Latin-1 text or as [character, count], whether a symbolic
// link].
export function platformZip(file, members, { encrypted = [] } = {}) {
    const script = `
import json, sys, zipfile
members, encrypted = json.load(sys.stdin)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, content, link in members:
        info = zipfile.ZipInfo(name, (2024, 5, 6, 10, 15, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        if link:
            info.create_system = 3
            info.external_attr = 0o120777 << 16
        if isinstance(content, list):
            content = content[0] * content[1]
        z.writestr(info, content.encode('latin-1'))
data = bytearray(open(sys.argv[1], 'rb').read())
# The flag of a member sealed with a password, in its local header and in the directory.
for name in encrypted:
    key = name.encode()
    for signature, flag in ((b'PK\\x03\\x04', 6), (b'PK\\x01\\x02', 8)):
        at = data.find(signature)
        while at >= 0:
            length_at = 26 if flag == 6 else 28
            start = 30 if flag == 6 else 46
            length = int.from_bytes(data[at + length_at:at + length_at + 2], 'little')
            if data[at + start:at + start + length] == key:
                data[at + flag] |= 1
            at = data.find(signature, at + 4)
open(sys.argv[1], 'wb').write(data)
`;
    const run = spawnSync('python3', ['-c', script, file],
                          { input: JSON.stringify([members, encrypted]), encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
}

