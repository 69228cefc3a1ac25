// SPDX-License-Identifier: GPL-3.0-or-later
// Random programs run in the page, step by step through its buttons, against zindel-run on
// the same files: registers, the pointer's row and the failure message must agree. The seed is
// printed; ZINDEL_SEED repeats a run.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
    chooseFile, closePages, counts, kRows, launch, openPage, pointerRow, scriptErrors, tempDir,
    zindelRun,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

// A small generator with a seed, so a failing run can be repeated.
function random(seed) {
    let state = seed >>> 0;
    return (n) => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return (((t ^ (t >>> 14)) >>> 0) % n);
    };
}

// Mostly valid rows; now and then one that fails: a register or row that does not exist, an
// operand that is no number.
function randomProgram(pick) {
    const rows = 2 + pick(10);
    const lines = [];
    for (let row = 1; row <= kRows; ++row) {
        let word = '', value = '';
        if (row <= rows) {
            word = ['inc', 'inc', 'dec', 'isz', 'isz', 'jmp', 'stp'][pick(7)];
            value = word === 'jmp' ? String(1 + pick(rows + 1)) : word === 'stp' ? '' : String(1 + pick(3));
            if (pick(25) === 0)
                value = ['9', '0', 'x', '', ' 2', '$3'][pick(6)];
        }
        lines.push(word, value, String(row));
    }
    return Buffer.from(lines.map((line) => line + '\r\n').join(''), 'latin1');
}

test('random programs end in the page as in zindel-run', async (t) => {
    const seed = Number(process.env.ZINDEL_SEED ?? Date.now() % 1000000);
    console.log(`seed ${seed}`);
    const pick = random(seed);
    const dir = tempDir(t);
    const page = await openPage(browser);
    let failures = 0;
    for (let n = 0; n < 40; ++n) {
        const file = path.join(dir, `zufall-${n}.zdl`);
        const bytes = randomProgram(pick);
        fs.writeFileSync(file, bytes);
        const start = Array.from({ length: 8 }, (_, i) => (i < 3 ? pick(4) : 0));
        const sets = start.flatMap((v, i) => (v ? ['--set', `${i + 1}=${v}`] : []));
        const run = spawnSync(zindelRun, ['--max-steps', '60', '--trace', ...sets, file], { encoding: 'utf8' });
        const final = run.stdout.trim().split('\n').at(-1);
        const steps = Number(/steps=(\d+)/.exec(final)[1]);
        const registers = /r1=(-?\d+) r2=(-?\d+) r3=(-?\d+) r4=(-?\d+) r5=(-?\d+) r6=(-?\d+) r7=(-?\d+) r8=(-?\d+)/
            .exec(final).slice(1).map(Number);
        const traced = run.stdout.match(/^step=\d+ row=(\d+)/gm);
        const what = `seed ${seed}, program ${n}`;

        await chooseFile(page, file);
        // Loading is asynchronous: wait until the grid shows the whole file.
        const lines = bytes.toString('latin1').split('\r\n');
        await page.waitForFunction((lines) => lines.slice(0, 3 * 31).every((line, i) =>
            document.getElementById(`ProgramCell${Math.floor(i / 3) + 1 + (i % 3) * 31}`).value === line), lines);
        await page.click('#ResetButton');
        await page.evaluate((start) => start.forEach((count, i) => {
            for (let k = 0; k < count; ++k)
                document.getElementById(`RegisterCountButton${i + 1}`).click();
        }), start);
        // A failing step is the one after the last that succeeded.
        const failed = run.status === 1;
        await page.evaluate((n) => {
            for (let i = 0; i < n; ++i)
                document.getElementById('StepButton').click();
        }, steps + (failed ? 1 : 0));
        assert.deepEqual(await counts(page), registers, what);
        // The pointer stands beside the row executed last, or the row that failed to execute;
        // a counter outside the rows fails before the pointer moves.
        const pc = Number(/pc=(-?\d+)/.exec(final)[1]);
        const expectedRow = failed && pc >= 1 && pc <= kRows ? pc
            : traced ? Number(/row=(\d+)/.exec(traced.at(-1))[1]) : 1;
        assert.equal(await pointerRow(page), expectedRow, what);
        if (failed) {
            ++failures;
            await page.waitForSelector('#report[open]');
            assert.equal(await page.textContent('#reportText'), run.stderr.trim(), what);
            await page.click('#reportOk');
        } else {
            assert.equal(await page.$eval('#report', (d) => d.open), false, what);
        }
    }
    console.log(`${failures} of 40 programs failed a step`);
    assert.deepEqual(await scriptErrors(page), []);
});
