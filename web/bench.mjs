// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the browser edition in Debian's headless Chromium; prints, asserts nothing.
// The size of the file, the time to the first painted frame against an empty page, one step
// with its repaint, the pacing of a run at 50 ms, and the page's memory after a long run
// (node bench.mjs [seconds of the long run], 600 by default).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, pagePath } from './tests/helpers.mjs';

const runSeconds = Number(process.argv[2] ?? 600);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

console.log(`file: ${fs.statSync(pagePath).size} bytes (${pagePath})`);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zindel-bench-'));
const empty = path.join(scratch, 'leer.html');
fs.writeFileSync(empty, '<!DOCTYPE html><html lang="de"><title>leer</title><p>leer</p></html>');
const browser = await launch();
try {
    // From navigation to the first frame that shows the page: the next animation frame after
    // the page is ready, timed by the page's own clock from its navigation.
    async function firstFrame(url, ready) {
        const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
        const page = await context.newPage();
        await page.goto(url);
        await page.waitForFunction(ready);
        const ms = await page.evaluate(() => new Promise((resolve) =>
            requestAnimationFrame(() => resolve(performance.now()))));
        await context.close();
        return ms;
    }
    const emptyTimes = [];
    const pageTimes = [];
    for (let i = 0; i < 11; ++i) {
        emptyTimes.push(await firstFrame(pathToFileURL(empty).href, () => document.readyState === 'complete'));
        pageTimes.push(await firstFrame(pathToFileURL(pagePath).href, () => document.documentElement.dataset.ready));
    }
    const [e, p] = [median(emptyTimes), median(pageTimes)];
    console.log(`first painted frame: ${p.toFixed(1)} ms, empty page ${e.toFixed(1)} ms, ` +
                `${(p / e).toFixed(2)} times (medians of 11)`);

    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForFunction(() => document.documentElement.dataset.ready);
    const fill = async (cell, text) => page.fill(`#ProgramCell${cell}`, text);
    await fill(1, 'inc'); await fill(32, '1');
    await fill(2, 'dec'); await fill(33, '1');
    await fill(3, 'jmp'); await fill(34, '1');

    // A step through its button: the machine, the box painted and put on its canvas, the
    // caption and the pointer; then the frame that shows it.
    const perStep = await page.evaluate(() => {
        const button = document.getElementById('StepButton');
        const start = performance.now();
        for (let i = 0; i < 3000; ++i)
            button.click();
        return (performance.now() - start) / 3000;
    });
    const withFrame = await page.evaluate(() => new Promise((resolve) => {
        const times = [];
        const button = document.getElementById('StepButton');
        const once = () => {
            const start = performance.now();
            button.click();
            requestAnimationFrame(() => setTimeout(() => {
                times.push(performance.now() - start);
                if (times.length < 60)
                    once();
                else
                    resolve(times.sort((a, b) => a - b)[30]);
            }));
        };
        once();
    }));
    console.log(`one step with its repaint: ${(perStep * 1000).toFixed(0)} µs in the page's code; ` +
                `to the next frame ${withFrame.toFixed(1)} ms (median, paced by the display's frames)`);

    await fill(2, 'jmp'); await fill(33, '1');
    await page.click('#ResetButton');
    await page.focus('#SpeedBar');
    await page.keyboard.press('Home');
    const count = () => page.$eval('#RegisterCountButton1', (b) => Number(b.textContent));
    await page.click('#StartStopButton');
    await page.waitForTimeout(1000);
    const [c0, t0] = [await count(), Date.now()];
    await page.waitForTimeout(10000);
    const [c1, t1] = [await count(), Date.now()];
    console.log(`run at 50 ms: ${(2 * (c1 - c0) / ((t1 - t0) / 1000)).toFixed(1)} steps a second over 10 s`);

    const session = await context.newCDPSession(page);
    await session.send('Performance.enable');
    const memory = async () => {
        await session.send('HeapProfiler.collectGarbage');
        const { metrics } = await session.send('Performance.getMetrics');
        const m = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
        return `JS heap ${(m.JSHeapUsedSize / 1048576).toFixed(1)} MB of ${(m.JSHeapTotalSize / 1048576).toFixed(1)} MB, ` +
            `${m.Nodes} DOM nodes, ${m.JSEventListeners} listeners`;
    };
    console.log(`memory at the start of the long run: ${await memory()}`);
    await page.waitForTimeout(runSeconds * 1000);
    console.log(`memory after ${runSeconds} s of running (${await count()} matches in register 1): ${await memory()}`);
    await context.close();
} finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
}
