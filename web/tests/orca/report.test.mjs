// SPDX-License-Identifier: GPL-3.0-or-later
// A blind pupil's failing step: Debian's Orca, started before the browser, speaks the report box
// with its title and message as it speaks the window's, and the focus goes back where it was.
// Runs inside an X server and a D-Bus session of its own (run.sh); Orca's speech is read from
// its debug output, so no speech server is needed.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import playwright from 'playwright-core';

import { pagePath } from '../helpers.mjs';

// What Orca spoke, in order, from its debug output.
const spoken = (log, from = 0) => fs.readFileSync(log, 'utf8').slice(from).split('\n')
    .map((line) => /- SPEECH OUTPUT: '(.*)'(\{.*\})?$/.exec(line)?.[1]).filter((s) => s !== undefined);

// Waits until the log has not grown for a second: Orca has said what it had to say.
async function quiet(log) {
    let last = -1;
    for (let i = 0; i < 60; ++i) {
        const size = fs.statSync(log).size;
        if (size === last)
            return size;
        last = size;
        await sleep(1000);
    }
    throw new Error('Orca never fell silent');
}

test('Orca speaks the report box with its title and message', async (t) => {
    // Orca ends every other Orca of its user when it starts with --replace; this test starts
    // none while one runs.
    const others = spawnSync('pgrep', ['-u', String(process.getuid()), '-x', 'orca'], { encoding: 'utf8' });
    if (others.stdout.trim())
        return t.skip('another Orca runs for this user; the test leaves it alone');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zindel-orca-'));
    const log = path.join(dir, 'orca.log');
    const orca = spawn('orca', ['-u', path.join(dir, 'prefs'), '--debug-file', log], { stdio: 'ignore' });
    let browser;
    t.after(async () => {
        await browser?.close();
        orca.kill();
        fs.rmSync(dir, { recursive: true, force: true });
    });
    for (let i = 0; !(fs.existsSync(log) && fs.readFileSync(log, 'utf8').includes('registering listener for: focus:')); ++i) {
        assert.ok(i < 300, 'Orca did not start');
        await sleep(100);
    }
    await quiet(log);

    browser = await playwright.chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: false,
        args: ['--force-renderer-accessibility'],
    });
    const page = await (await browser.newContext({ viewport: { width: 1000, height: 700 } })).newPage();
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('html[data-ready]');
    await page.fill('#ProgramCell1', 'inc');
    await page.fill('#ProgramCell32', 'x');
    await page.focus('#StepButton');
    // Orca reads a new page aloud; the report is what it says after that.
    const mark = await quiet(log);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#report[open]');
    await quiet(log);
    const report = spoken(log, mark);
    // The window's report as Orca speaks it: "alert Zindel -Computer.", the message, the button.
    for (const words of ['alert Zindel -Computer.', "'x' is not a valid integer value.", 'OK push button.'])
        assert.ok(report.some((s) => s.includes(words)), `"${words}" in ${JSON.stringify(report)}`);

    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.getElementById('report').open), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'StepButton');
});
