// SPDX-License-Identifier: GPL-3.0-or-later
// Laden and Speichern: the bytes of a program file as the window reads and writes them
// (Windows-1252, CR LF), files that are not programs, a dropped file, a cancelled save.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';

import {
    chooseFile, clickDownload, closePages, counts, instruction, kRows, launch, openPage, operand,
    reportOpen, root, scriptErrors, tempDir, typeProgram, zindelRun,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

// A page where saving downloads the file, as in a browser without a save dialog.
async function openDownloadingPage() {
    const page = await openPage(browser, { acceptDownloads: true });
    await page.evaluate(() => { window.showSaveFilePicker = undefined; });
    return page;
}

const load = (page, file) => chooseFile(page, file);
const saveByDownload = (page, dir) => clickDownload(page, '#SaveButton', dir);

// The 93 cell texts of a file with CR LF after every line, in the file's order.
function fileCells(bytes) {
    const lines = bytes.toString('latin1').split('\r\n').slice(0, 3 * kRows);
    const cells = [];
    lines.forEach((line, i) => { cells[Math.floor(i / 3) + 1 + (i % 3) * kRows] = line; });
    return cells;
}

test('a sample loads into the cells and saves to the same bytes', async (t) => {
    const dir = tempDir(t);
    const page = await openDownloadingPage();
    for (const name of ['multiplizieren.zdl', 'kopieren.zdl']) {
        const sample = path.join(root, 'examples', name);
        await load(page, sample);
        await page.waitForFunction((text) => document.getElementById('ProgramCell1').value === text,
                                   fileCells(fs.readFileSync(sample))[1]);
        const expected = fileCells(fs.readFileSync(sample));
        for (let c = 1; c <= 3 * kRows; ++c)
            assert.equal(await page.inputValue(`#ProgramCell${c}`), expected[c], `${name} cell ${c}`);
        const saved = await saveByDownload(page, dir);
        assert.equal(path.basename(saved), name);
        assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(sample)), name);
    }
    assert.deepEqual(await scriptErrors(page), []);
});

test('a typed program saves as Windows-1252 with CR LF and runs in zindel-run', async (t) => {
    const dir = tempDir(t);
    const page = await openDownloadingPage();
    await typeProgram(page, [['inc', '1'], ['inc', '1'], ['stp', 'ä€ア']]);
    const saved = await saveByDownload(page, dir);
    const lines = [];
    for (let row = 1; row <= kRows; ++row) {
        const [word, value] = [['inc', '1'], ['inc', '1'], ['stp', 'ä€ア']][row - 1] ?? ['', ''];
        lines.push(Buffer.from(word, 'latin1'),
                   value === 'ä€ア' ? Buffer.from([0xe4, 0x80, 0x3f]) : Buffer.from(value),
                   Buffer.from(String(row)));
    }
    const expected = Buffer.concat(lines.flatMap((line) => [line, Buffer.from('\r\n')]));
    assert.ok(fs.readFileSync(saved).equals(expected), 'the saved bytes');
    // The cell keeps what was typed; the machine holds "?" for what the code page lacks.
    assert.equal(await page.inputValue(operand(3)), 'ä€ア');
    const result = execFileSync(zindelRun, [saved], { encoding: 'utf8' });
    assert.equal(result.trim(), 'steps=3 pc=3 r1=2 r2=0 r3=0 r4=0 r5=0 r6=0 r7=0 r8=0');
});

test('the save dialog gets the program, its name may have umlauts, and cancelling changes nothing', async () => {
    const page = await openPage(browser);
    await typeProgram(page, [['inc', '2'], ['stp', '']]);
    await page.evaluate(() => {
        window.written = [];
        window.showSaveFilePicker = async ({ suggestedName }) => {
            window.suggested = suggestedName;
            if (window.cancel)
                throw new DOMException('abgebrochen', 'AbortError');
            return {
                name: 'Jörg Müller.zdl',
                createWritable: async () => ({
                    write: async (bytes) => window.written.push(Array.from(bytes)),
                    close: async () => {},
                }),
            };
        };
    });
    await page.click('#SaveButton');
    await page.waitForFunction(() => window.written.length === 1);
    const written = Buffer.from(await page.evaluate(() => window.written[0]));
    assert.ok(written.toString('latin1').startsWith('inc\r\n2\r\n1\r\nstp\r\n\r\n2\r\n\r\n\r\n3\r\n'));
    assert.equal(written.length, 'inc2stp'.length + '123456789'.length + 2 * 22 + 2 * 3 * kRows);
    await page.evaluate(() => { window.cancel = true; });
    await page.click('#SaveButton');
    assert.equal(await page.evaluate(() => window.suggested), 'Jörg Müller.zdl');
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.written.length), 1);
    assert.equal(await reportOpen(page), false);
    assert.equal(await page.inputValue(instruction(1)), 'inc');
    assert.deepEqual(await scriptErrors(page), []);
});

// A write the browser refuses gets the window's message for the same failure: a full disk is the
// system's own number, as the window gives it.
test('a save that fails says what the window says of the same failure', async () => {
    const page = await openPage(browser);
    for (const [error, message] of [['QuotaExceededError', 'I/O error 112.'],
                                    ['NotAllowedError', 'File access denied.']]) {
        await page.evaluate((name) => {
            window.showSaveFilePicker = async () => ({
                name: 'voll.zdl',
                createWritable: async () => ({
                    write: async () => { throw new DOMException('kein Platz', name); },
                    close: async () => {},
                }),
            });
        }, error);
        await page.click('#SaveButton');
        await page.waitForSelector('#report[open]');
        assert.equal(await page.textContent('#reportText'), message, error);
        await page.click('#reportOk');
    }
    assert.deepEqual(await scriptErrors(page), []);
});

// The window reads whatever a file holds as cell texts; the failure comes with the step, as
// zindel-run reports it.
test('a file that is not a program, a huge one and a dropped one load as the window loads them', async (t) => {
    const dir = tempDir(t);
    const page = await openPage(browser);
    const notAProgram = path.join(dir, 'Bild von Jörg.zdl');
    fs.writeFileSync(notAProgram, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]));
    await load(page, notAProgram);
    await page.waitForFunction(() => document.getElementById('ProgramCell1').value === '\u2030PNG');
    await page.click('#StepButton');
    await page.waitForSelector('#report[open]');
    const run = spawnSync(zindelRun, [notAProgram], { encoding: 'utf8' });
    assert.equal(await page.textContent('#reportText'), run.stderr.trim());
    await page.click('#reportOk');

    // Ten megabytes of short lines: the first 93 are the program.
    const huge = path.join(dir, 'gross.zdl');
    const line = (i) => (i % 3 === 0 ? 'inc' : i % 3 === 1 ? '3' : String(i));
    fs.writeFileSync(huge, Array.from({ length: 2_200_000 }, (_, i) => line(i) + '\r\n').join(''));
    assert.ok(fs.statSync(huge).size > 10_000_000);
    await load(page, huge);
    await page.waitForFunction(() => document.getElementById('ProgramCell1').value === 'inc');
    assert.equal(await page.inputValue(`#ProgramCell${3 * kRows}`), String(3 * kRows - 1));
    await page.click('#StepButton');
    assert.deepEqual(await counts(page), [0, 0, 1, 0, 0, 0, 0, 0]);

    // A file dropped on the page is loaded; the page stays.
    const url = page.url();
    await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['jmp\r\n7\r\n'], 'gezogen.zdl'));
        for (const type of ['dragenter', 'dragover', 'drop'])
            document.getElementById('StepButton').dispatchEvent(
                new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => document.getElementById('ProgramCell1').value === 'jmp');
    assert.equal(await page.inputValue(operand(1)), '7');
    assert.equal(await page.inputValue(`#ProgramCell${2 * kRows + 1}`), '');
    assert.equal(page.url(), url);
    assert.deepEqual(await scriptErrors(page), []);
});
