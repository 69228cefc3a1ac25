// SPDX-License-Identifier: GPL-3.0-or-later
// The class checker's page against zindel-run pruefen on the same inputs: the pupils' programs
// of the test data, a learning platform's download built as the platform builds it, with its
// worksheet, and downloads that cannot be taken. The report, the warnings, the refusals and
// the filled worksheet must be the command line's, byte for byte.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
    accessible, cannot, checkerPagePath, clickDownload, closePages, launch, openPage, openTab, root,
    platformZip, scriptErrors, tap, tempDir, zindelRun,
} from './helpers.mjs';

let browser;
before(async () => { browser = await launch(); });
afterEach(() => closePages(browser));
after(() => browser.close());

const openChecker = () => openPage(browser, { url: pathToFileURL(checkerPagePath).href });

// zindel-run pruefen in dir, with the arguments named as the page names its inputs.
function pruefen(dir, args) {
    const run = spawnSync(zindelRun, ['pruefen', ...args], { cwd: dir, encoding: 'utf8' });
    return { out: run.stdout, err: run.stderr, status: run.status };
}

// Checks in the page: the task typed, the inputs picked, the worksheet if any.
async function check(page, { task, files, worksheet }) {
    await page.fill('#taskText', task);
    if (files.length > 0)
        await page.setInputFiles('#programFiles', files);
    if (worksheet)
        await page.setInputFiles('#worksheetFile', worksheet);
    await page.click('#checkButton');
    await page.waitForFunction(() => !document.getElementById('checkButton').disabled &&
        (document.getElementById('refusal').textContent !== '' ||
         !document.getElementById('results').hidden), undefined, { timeout: 60000 });
    return page.evaluate(() => ({
        refusal: document.getElementById('refusal').textContent,
        report: document.getElementById('results').hidden ? ''
            : document.getElementById('report').textContent,
        warnings: [...document.querySelectorAll('#warnings p')].map((p) => p.textContent),
    }));
}

const program = (rows) => rows.map(([word, value], i) => `${word}\r\n${value}\r\n${i + 1}\r\n`).join('') +
    Array.from({ length: 31 - rows.length }, (_, i) => `\r\n\r\n${rows.length + i + 1}\r\n`).join('');
const multiplication = fs.readFileSync(path.join(root, 'examples/multiplizieren.zdl'), 'latin1');
const endless = program([['inc', '1'], ['jmp', '1']]);
const task = fs.readFileSync(path.join(root, 'examples/aufgaben/multiplizieren.txt'), 'utf8');

test('the pupils\' programs get zindel-run\'s report, and a task\'s mistake its message', async (t) => {
    const dir = tempDir(t);
    const names = ['endlos.zdl', 'kein-programm.zdl', 'null-falsch.zdl', 'richtig.zdl'];
    for (const name of names)
        fs.copyFileSync(path.join(root, 'tests/data/schueler', name), path.join(dir, name));
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    const page = await openChecker();
    const shown = await check(page, { task, files: names.map((n) => path.join(dir, n)) });
    const native = pruefen(dir, ['aufgabe.txt', ...names]);
    assert.equal(shown.refusal, '');
    assert.equal(shown.report, native.out);
    assert.equal(await page.textContent('#summary'), native.out.trimEnd().split('\n').at(-1));

    // Where a browser gives no worker, the page checks itself, to the same report.
    const alone = await openChecker();
    await alone.evaluate(() => { window.Worker = undefined; });
    assert.equal((await check(alone, { task, files: names.map((n) => path.join(dir, n)) })).report, native.out);
    assert.equal(await alone.evaluate(() => document.documentElement.dataset.workers), '0');
    // And where its workers cannot make their module.
    const failing = await openChecker();
    await failing.evaluate(() => {
        window.Worker = class extends Worker {
            postMessage(message, transfer) {
                super.postMessage(message.wasm ? { wasm: new Uint8Array([0, 97, 115, 109]) } : message, transfer);
            }
        };
    });
    assert.equal((await check(failing, { task, files: names.map((n) => path.join(dir, n)) })).report, native.out);
    assert.equal(await failing.evaluate(() => document.documentElement.dataset.workers), '0');

    // A pupil's own check: one program is a class of one.
    const own = await check(page, { task, files: [] });
    assert.equal(own.report, native.out, 'the inputs stay until they are removed');
    await page.click('#clearButton');
    const one = await check(page, { task, files: [path.join(dir, 'null-falsch.zdl')] });
    assert.equal(one.report, pruefen(dir, ['aufgabe.txt', 'null-falsch.zdl']).out);

    // A mistake in the task, as the page shows it while it is typed and as it refuses.
    const wrong = 'schritte 100\nR1=3 -> R9=1\n';
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), wrong);
    const refused = await check(page, { task: wrong, files: [] });
    const nativeMistake = pruefen(dir, ['aufgabe.txt', 'richtig.zdl']);
    assert.equal(refused.refusal, nativeMistake.err.trim());
    assert.equal(await page.textContent('#taskStatus'), nativeMistake.err.trim());
    assert.equal(refused.report, '');
    assert.deepEqual(await scriptErrors(page), []);
});

test('a platform download with its worksheet gets the same report, warnings and worksheet bytes', async (t) => {
    const dir = tempDir(t);
    const folder = (name, number) => `${name}_${number}_assignsubmission_file/`;
    platformZip(path.join(dir, 'abgaben.zip'), [
        [folder('Jörg Müller', 1001) + 'loesung.zdl', multiplication, false],
        [folder('Anna Schmidt', 1002) + 'endlos.zdl', endless, false],
        [folder('Anna Schmidt', 1002) + 'richtig.zdl', multiplication, false],
        [folder('Ben Ölmez', 1003) + 'bildschirm.png', '\x89PNG', false],
        [folder('Chris Bauer', 1004) + 'verweis.zdl', '/etc/passwd', true],
        [folder('Emil Weber', 1006) + 'noch.zip', 'PK', false],
        ['__MACOSX/' + folder('Jörg Müller', 1001) + '._loesung.zdl', 'mac', false],
        ['../ausserhalb.zdl', multiplication, false],
    ]);
    const sheet = '\ufeffID,"Vollständiger Name",Status,Bewertung,Bestwertung,"Feedback als Kommentar"\n' +
        [[1001, 'Jörg Müller'], [1002, 'Anna Schmidt'], [1003, 'Ben Ölmez'], [1004, 'Chris Bauer'],
         [1005, 'Dora Fischer']]
            .map(([n, name]) => `Teilnehmer/in${n},"${name}","Zur Bewertung abgegeben",,"10,00",\n`).join('');
    fs.writeFileSync(path.join(dir, 'Bewertungen.csv'), sheet);
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);

    const page = await openChecker();
    const shown = await check(page, { task, files: [path.join(dir, 'abgaben.zip')],
                                      worksheet: path.join(dir, 'Bewertungen.csv') });
    const native = pruefen(dir, ['--bewertungstabelle', 'Bewertungen.csv', '--ausgabe', 'aus.csv',
                                 'aufgabe.txt', 'abgaben.zip']);
    assert.equal(shown.refusal, '');
    assert.equal(shown.report, native.out);
    // The standard error: the warnings, then how many gradings the copy holds.
    const nativeErr = native.err.trimEnd().split('\n');
    assert.deepEqual(shown.warnings, nativeErr.slice(0, -1));
    assert.match(nativeErr.at(-1), /^aus\.csv: 4 Bewertungen eingetragen\.$/);
    // A row a pupil, with the grade the worksheet gets: worked out by hand, 10,00 points for
    // 51 of 51 cases, the best of Anna's two programs counting; Emil is not in the sheet.
    await page.click('#sortByName');
    const rows = await page.$$eval('#resultTable tbody tr', (trs) => trs.map((tr) =>
        [...tr.cells].map((td) => td.textContent)));
    assert.deepEqual(rows.map((r) => r.slice(0, 4)), [
        ['Anna Schmidt', '51/51', '10,00', 'richtig.zdl'],
        ['Ben Ölmez', '0/51', '0,00', ''],
        ['Chris Bauer', '0/51', '0,00', 'verweis.zdl'],
        ['Emil Weber', '0/51', '', ''],
        ['Jörg Müller', '51/51', '10,00', 'loesung.zdl'],
    ]);
    assert.equal(rows[1][4], 'kein Programm abgegeben, nur bildschirm.png');
    const filled = await clickDownload(page, '#downloadWorksheet', dir);
    assert.equal(path.basename(filled), 'Bewertungen-bewertet.csv');
    assert.ok(fs.readFileSync(filled).equals(fs.readFileSync(path.join(dir, 'aus.csv'))), 'the filled worksheet');
    assert.ok(fs.readFileSync(path.join(dir, 'Bewertungen.csv'), 'utf8') === sheet, 'the downloaded sheet stays');
    const table = await clickDownload(page, '#downloadTable', dir);
    const csv = pruefen(dir, ['--csv', 'aufgabe.txt', 'abgaben.zip']);
    assert.equal(fs.readFileSync(table, 'utf8'), csv.out);
    assert.deepEqual(await scriptErrors(page), []);
});

// A program opened beside its first failing case: its rows as the file holds them, and its
// first steps in that case as zindel-run --trace prints them with the case's start values and
// step limit, taken from zindel-run's own report.
test('a failing program opens beside its first failing case with zindel-run\'s trace', async (t) => {
    const dir = tempDir(t);
    const pupils = {
        'null-falsch.zdl': fs.readFileSync(path.join(root, 'tests/data/schueler/null-falsch.zdl'), 'latin1'),
        'richtig.zdl': multiplication,
        'sofort.zdl': program([['stp', '']]),
        'wort.zdl': program([['inc', '3'], ['inc', '3'], ['dec', 'zwölf']]),
        'ueber-das-ende.zdl': program([['jmp', '30'], ...Array(28).fill(['', '']), ['inc', '3'], ['inc', '3']]),
    };
    for (const [name, content] of Object.entries(pupils))
        fs.writeFileSync(path.join(dir, name), content, 'latin1');
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    const names = Object.keys(pupils);
    const page = await openChecker();
    const shown = await check(page, { task, files: names.map((n) => path.join(dir, n)) });
    const native = pruefen(dir, ['aufgabe.txt', ...names]);
    assert.equal(shown.report, native.out);
    const report = native.out.split('\n');
    const buttons = await page.$$eval('#resultTable tbody tr', (trs) => trs.map((tr) =>
        [tr.cells[0].textContent, tr.querySelector('button') !== null]));
    assert.deepEqual(buttons, names.map((n) => [n, n !== 'richtig.zdl']), 'a program that passed has nothing to trace');

    const steps = Number(/^schritte (\d+)$/m.exec(task)[1]);
    const german = new Intl.NumberFormat('de-DE');
    for (const [i, name] of names.entries()) {
        if (name === 'richtig.zdl')
            continue;
        const failure = report[report.findIndex((line) => line.startsWith(`${name}: `)) + 1].trim();
        const set = [...failure.split(':')[0].matchAll(/R(\d)=(-?\d+)/g)].flatMap(([, r, v]) => ['--set', `${r}=${v}`]);
        const run = spawnSync(zindelRun, ['--trace', '--max-steps', String(steps), ...set, name],
                              { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
        const out = run.stdout.trimEnd().split('\n');
        const traced = out.slice(0, -1);
        const expected = [...traced.slice(0, 200),
            ...(traced.length > 200 ? [`… ${german.format(traced.length - 200)} weitere Schritte`] : []),
            ...(run.stderr ? [run.stderr.trimEnd()] : []), out.at(-1)];

        await page.click(`#resultTable tbody tr:nth-child(${i + 1}) button`);
        await page.waitForSelector('#trace:not([hidden])');
        assert.equal(await page.textContent('#traceHeading'), `Programm: ${name}`);
        assert.equal(await page.textContent('#traceCase'), `Erster falscher Fall: ${failure}`);
        assert.deepEqual((await page.textContent('#traceLines')).trimEnd().split('\n'), expected, name);
        // The rows as the file's lines give them, the pointer at the counter's row once run.
        const lines = Buffer.from(pupils[name], 'latin1').toString('latin1').split('\r\n');
        const rows = await page.$$eval('#traceRows tbody tr', (trs) => trs.map((tr) =>
            [tr.cells[0].textContent, tr.cells[1].textContent, tr.cells[2].textContent, tr.classList.contains('current')]));
        const pc = Number(/ pc=(\d+)/.exec(out.at(-1))[1]);
        assert.deepEqual(rows, Array.from({ length: 31 }, (_, r) =>
            [String(r + 1), lines[3 * r] ?? '', lines[3 * r + 1] ?? '', r + 1 === pc]), name);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'traceHeading');
        await page.click('#traceClose');
        assert.equal(await page.isVisible('#trace'), false);
        assert.equal(await page.evaluate(() => document.activeElement.closest('tr')?.rowIndex), i + 1,
                     'the focus goes back to the button that opened it');
    }
    if (!cannot.accessibleNames)
        assert.equal((await accessible(page, '#resultTable tbody tr:nth-child(1) button')).name,
                     'null-falsch.zdl: Programm und erste Schritte ansehen');
    assert.deepEqual(await scriptErrors(page), []);
});

test('downloads that cannot be taken are refused with zindel-run\'s messages, and nothing is shown', async (t) => {
    const dir = tempDir(t);
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    const folder = 'Jörg Müller_1001_assignsubmission_file/';
    platformZip(path.join(dir, 'ganz.zip'), [[folder + 'loesung.zdl', multiplication, false]]);
    const whole = fs.readFileSync(path.join(dir, 'ganz.zip'));
    fs.writeFileSync(path.join(dir, 'abgebrochen.zip'), whole.subarray(0, whole.length - 30));
    fs.writeFileSync(path.join(dir, 'bild.zip'), Buffer.from('\x89PNG\r\n\x1a\n' + 'x'.repeat(100), 'latin1'));
    platformZip(path.join(dir, 'passwort.zip'), [[folder + 'loesung.zdl', multiplication, false]],
                { encrypted: [folder + 'loesung.zdl'] });
    platformZip(path.join(dir, 'bombe.zip'), [[folder + 'gross.zdl', ['\0', (16 << 20) + 1], false]]);
    fs.writeFileSync(path.join(dir, 'fremd.csv'),
                     'ID,Bewertung,Bestwertung,"Feedback als Kommentar"\nTeilnehmer/in9999,,"10,00",\n');

    const page = await openChecker();
    for (const [zip, worksheet] of [['abgebrochen.zip'], ['bild.zip'], ['passwort.zip'], ['bombe.zip'],
                                    ['ganz.zip', 'fremd.csv']]) {
        await page.click('#clearButton');
        if (await page.isVisible('#worksheetClear'))
            await page.click('#worksheetClear');
        const shown = await check(page, { task, files: [path.join(dir, zip)],
                                          worksheet: worksheet && path.join(dir, worksheet) });
        const args = worksheet ? ['--bewertungstabelle', worksheet, '--ausgabe', 'aus.csv'] : [];
        const native = pruefen(dir, [...args, 'aufgabe.txt', zip]);
        assert.equal(native.status, 2, zip);
        assert.equal(shown.refusal, native.err.trim(), zip);
        assert.equal(shown.report, '', zip);
        assert.equal(await page.isVisible('#downloadWorksheet'), false, zip);
    }
    assert.deepEqual(await scriptErrors(page), []);
});

// Files of 100 MB, sparse on the disk: a program with zeros after its lines, which the page
// need not read to the end, zeros alone, a worksheet and a task; a worksheet that a
// spreadsheet saved in Windows-1252; an empty drop. Each gets what zindel-run gives, and the
// page goes on working.
test('files of 100 MB, a worksheet not in UTF-8 and an empty drop get zindel-run\'s answers', async (t) => {
    const dir = tempDir(t);
    const large = (name, start = '') => {
        fs.writeFileSync(path.join(dir, name), start, 'latin1');
        fs.truncateSync(path.join(dir, name), 100 << 20);
    };
    large('gross.zdl', multiplication);
    large('null.zdl');
    large('gross.csv');
    large('gross.txt');
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    fs.writeFileSync(path.join(dir, 'Bewertungen.csv'), Buffer.from(
        'ID;Vollständiger Name;Bewertung;Bestwertung;Feedback als Kommentar\r\n' +
        'Teilnehmer/in1001;Jörg Müller;;10,00;\r\n', 'latin1'));
    platformZip(path.join(dir, 'abgaben.zip'),
                [['Jörg Müller_1001_assignsubmission_file/loesung.zdl', multiplication, false]]);

    const page = await openChecker();
    const programs = await check(page, { task, files: [path.join(dir, 'gross.zdl'), path.join(dir, 'null.zdl')] });
    assert.equal(programs.report, pruefen(dir, ['aufgabe.txt', 'gross.zdl', 'null.zdl']).out);
    for (const sheet of ['gross.csv', 'Bewertungen.csv']) {
        await page.click('#clearButton');
        const shown = await check(page, { task, files: [path.join(dir, 'abgaben.zip')], worksheet: path.join(dir, sheet) });
        const native = pruefen(dir, ['--bewertungstabelle', sheet, '--ausgabe', 'aus.csv', 'aufgabe.txt', 'abgaben.zip']);
        assert.equal(native.status, 2, sheet);
        assert.equal(shown.refusal, native.err.trim(), sheet);
        assert.equal(await page.isVisible('#results'), false, sheet);
    }
    await page.click('#worksheetClear');

    // The task file too large to take: refused as it is opened and when checking, until
    // another task is typed.
    await page.setInputFiles('#taskFile', path.join(dir, 'gross.txt'));
    const native = pruefen(dir, ['gross.txt', 'gross.zdl']);
    assert.equal(native.status, 2);
    await page.waitForFunction((m) => document.getElementById('taskStatus').textContent === m, native.err.trim());
    await page.click('#checkButton');
    await page.waitForFunction(() => document.getElementById('refusal').textContent !== '');
    assert.equal(await page.textContent('#refusal'), native.err.trim());

    // A drop that carries no file adds nothing; with nothing chosen the page says what to do.
    await page.click('#clearButton');
    await page.evaluate(() => document.dispatchEvent(new DragEvent('drop', { dataTransfer: new DataTransfer(), bubbles: true })));
    const none = await check(page, { task, files: [] });
    assert.equal(none.refusal, 'Wählen Sie zuerst die Programme oder den Download aller Abgaben.');
    assert.equal(await page.$$eval('#inputList li', (items) => items.length), 0);
    // And the page still checks.
    const again = await check(page, { task, files: [path.join(dir, 'gross.zdl')] });
    assert.equal(again.report, pruefen(dir, ['aufgabe.txt', 'gross.zdl']).out);
    assert.deepEqual(await scriptErrors(page), []);
});

// An unpacked download, picked as a folder where the driver can, and dropped: a browser hands
// a dropped folder over as entries, a batch of them at a time, in no set order.
test('an unpacked download picked or dropped as a folder is walked as zindel-run walks it', async (t) => {
    const dir = tempDir(t);
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    const tree = {};
    const put = (name, content) => {
        fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
        fs.writeFileSync(path.join(dir, name), content, 'latin1');
        const parts = name.split('/');
        let node = tree;
        for (const part of parts.slice(1, -1))
            node = node[part] ??= {};
        node[parts.at(-1)] = content;
    };
    put('klasse/Jörg Müller_1001_assignsubmission_file/loesung.zdl', multiplication);
    put('klasse/Jörg Müller_1001_assignsubmission_file/._loesung.zdl', 'mac');
    put('klasse/Anna Schmidt_1002_assignsubmission_file/alt/endlos.ZDL', endless);
    put('klasse/Anna Schmidt_1002_assignsubmission_file/neu.zdl', multiplication);
    put('klasse/Ben Ölmez_1003_assignsubmission_file/bild.png', 'PNG');
    put('klasse/ohne-namen.zdl', endless);
    const native = pruefen(dir, ['aufgabe.txt', 'klasse']);

    const page = await openChecker();
    if (cannot.folderPick) {
        t.diagnostic(cannot.folderPick);
    } else {
        await page.fill('#taskText', task);
        await page.setInputFiles('#folderFiles', path.join(dir, 'klasse'));
        await page.click('#checkButton');
        await page.waitForSelector('#results:not([hidden])');
        assert.equal(await page.textContent('#report'), native.out);
        await page.click('#clearButton');
    }
    await page.evaluate((tree) => {
        const entry = (name, node) => (typeof node === 'string' ? {
            name, isFile: true, isDirectory: false,
            file: (done) => done(new File([Uint8Array.from(node, (c) => c.charCodeAt(0))], name)),
        } : {
            name, isFile: false, isDirectory: true,
            createReader: () => {
                const children = Object.entries(node).map(([n, c]) => entry(n, c)).reverse();
                let at = 0;
                return { readEntries: (done) => setTimeout(() => done(children.slice(at, at += 2))) };
            },
        });
        const drop = new Event('drop', { bubbles: true, cancelable: true });
        Object.defineProperty(drop, 'dataTransfer', { value: {
            types: ['Files'], files: [new File([], 'klasse')],
            items: [{ kind: 'file', webkitGetAsEntry: () => entry('klasse', tree) }],
        } });
        document.dispatchEvent(drop);
    }, tree);
    await page.waitForFunction(() => document.querySelector('#inputList li')?.textContent === 'klasse/ (6 Dateien)');
    const dropped = await check(page, { task, files: [] });
    assert.equal(dropped.report, native.out);
    assert.deepEqual(await scriptErrors(page), []);
});

// Random programs against random tasks, each in the page and in zindel-run: the reports must
// agree to the byte. The seed is printed; ZINDEL_SEED repeats a run.
test('random programs against random tasks give zindel-run\'s report', async (t) => {
    const seed = Number(process.env.ZINDEL_SEED ?? Date.now() % 1000000);
    t.diagnostic(`seed ${seed}`);
    let state = seed >>> 0;
    const pick = (n) => {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        return (state >>> 8) % n;
    };
    const register = () => `R${1 + pick(3)}`;
    const expression = (depth = 0) => {
        if (depth > 2 || pick(3) === 0)
            return pick(2) ? register() : String(pick(5));
        const [a, b] = [expression(depth + 1), expression(depth + 1)];
        return [`${a}+${b}`, `${a}-${b}`, `${a}*${b}`, `min(${a},${b})`, `max(${a},${b})`,
                `(${a})`][pick(6)];
    };
    const randomTask = () => {
        const lines = [`schritte ${[50, 200, 1000][pick(3)]}`];
        for (let i = 0; i < 1 + pick(3); ++i)
            lines.push(`R1=0..${pick(4)} R2=${pick(3)} -> ${register()}=${expression()}`);
        return lines.join('\n') + '\n';
    };
    const randomProgram = () => {
        const rows = [];
        for (let row = 1; row <= 2 + pick(8); ++row) {
            const word = ['inc', 'dec', 'isz', 'isz', 'jmp', 'stp'][pick(6)];
            rows.push([word, word === 'jmp' ? String(1 + pick(row + 2)) : word === 'stp' ? '' : String(1 + pick(3))]);
        }
        return program(rows);
    };
    const dir = tempDir(t);
    const page = await openChecker();
    for (let round = 0; round < 3; ++round) {
        const text = randomTask();
        fs.writeFileSync(path.join(dir, 'aufgabe.txt'), text);
        const names = [];
        for (let i = 0; i < 12; ++i) {
            names.push(`zufall-${round}-${i}.zdl`);
            fs.writeFileSync(path.join(dir, names.at(-1)), randomProgram(), 'latin1');
        }
        await page.click('#clearButton');
        const shown = await check(page, { task: text, files: names.map((n) => path.join(dir, n)) });
        const native = pruefen(dir, ['aufgabe.txt', ...names]);
        assert.equal(shown.refusal, native.status === 2 ? native.err.trim() : '', `seed ${seed}: ${text}`);
        assert.equal(shown.report, native.out, `seed ${seed}: ${text}`);
    }
    assert.deepEqual(await scriptErrors(page), []);
});

// A long check runs off the page's thread, one worker a core: the progress bar moves, the
// page answers, and Abbrechen stops it with nothing shown; the next check runs again.
test('a long check runs in workers, shows its progress and can be cancelled', async (t) => {
    const dir = tempDir(t);
    const names = [];
    // Sixteen endless programs of 300 cases a million steps each: seconds for each program on
    // each core, so that a program is done, and many are not, when Abbrechen is pressed.
    for (let i = 0; i < 16; ++i) {
        names.push(`endlos-${i}.zdl`);
        fs.writeFileSync(path.join(dir, names.at(-1)), endless, 'latin1');
    }
    const long = 'schritte 1000000\nR1=0..299 -> R1=0\n';
    const page = await openChecker();
    await page.fill('#taskText', long);
    await page.setInputFiles('#programFiles', names.map((n) => path.join(dir, n)));
    await page.click('#checkButton');
    await page.waitForSelector('#checking:not([hidden])');
    // A second check cannot start while one runs.
    assert.equal(await page.evaluate(() => document.getElementById('checkButton').disabled), true);
    await page.waitForFunction(() => document.getElementById('progress').value >= 1, undefined,
                               { timeout: 60000 });
    // The page answers while the workers check.
    const answered = await page.evaluate(() => new Promise((resolve) => {
        const start = performance.now();
        setTimeout(() => resolve(performance.now() - start), 0);
    }));
    assert.ok(answered < 500, `the page answered after ${answered} ms`);
    await page.click('#cancelButton');
    await page.waitForFunction(() => document.getElementById('checking').hidden);
    assert.equal(await page.textContent('#refusal'), 'Die Prüfung wurde abgebrochen.');
    assert.equal(await page.isVisible('#results'), false);

    // Then a short check of the same programs, to its end.
    const short = 'schritte 20\nR1=0..2 -> R1=0\n';
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), short);
    await page.fill('#taskText', short);
    await page.click('#checkButton');
    await page.waitForSelector('#results:not([hidden])');
    assert.equal(await page.textContent('#report'), pruefen(dir, ['aufgabe.txt', ...names]).out);
    const workers = Number(await page.evaluate(() => document.documentElement.dataset.workers));
    assert.ok(workers >= 1, `${workers} workers`);
    assert.deepEqual(await scriptErrors(page), []);
});

// The workers stay for the next check, and end after a minute without one; the check after
// that makes new ones. The page's clock is made to run ahead.
test('idle workers end after a minute, and the next check makes new ones', async (t) => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    if (!context.clock)
        return t.skip('webkit: its driver sets no clock');
    await context.clock.install();
    const page = await openTab(context, pathToFileURL(checkerPagePath).href);
    await page.evaluate(() => {
        window.workersMade = 0;
        window.Worker = class extends Worker {
            constructor(...args) {
                super(...args);
                ++window.workersMade;
            }
        };
    });
    const dir = tempDir(t);
    const names = ['a.zdl', 'b.zdl', 'c.zdl'];
    for (const name of names)
        fs.writeFileSync(path.join(dir, name), endless, 'latin1');
    const short = 'schritte 20\nR1=0..2 -> R1=0\n';
    const shown = await check(page, { task: short, files: names.map((n) => path.join(dir, n)) });
    const made = await page.evaluate(() => window.workersMade);
    assert.ok(made >= 1, `${made} workers`);
    assert.equal(Number(await page.evaluate(() => document.documentElement.dataset.workers)), made);
    await page.clock.runFor(50000);
    assert.equal((await check(page, { task: short, files: [] })).report, shown.report);
    assert.equal(await page.evaluate(() => window.workersMade), made, 'the same workers within a minute');
    await page.clock.runFor(61000);
    assert.equal((await check(page, { task: short, files: [] })).report, shown.report);
    const later = await page.evaluate(() => window.workersMade) - made;
    assert.ok(later >= 1, 'new workers after an idle minute');
    assert.equal(Number(await page.evaluate(() => document.documentElement.dataset.workers)), later);
    assert.deepEqual(await scriptErrors(page), []);
});

// A browser too old for the check says so, instead of showing a page that does nothing.
test('a browser without DecompressionStream is told that it cannot check', async (t) => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    if (!context.addInitScript)
        return t.skip('webkit: its driver runs no script before the page\'s');
    await context.addInitScript(() => { delete window.DecompressionStream; });
    const page = await context.newPage();
    await page.goto(pathToFileURL(checkerPagePath).href);
    await page.waitForFunction(() => document.getElementById('refusal').textContent !== '');
    assert.match(await page.textContent('#refusal'), /^Dieser Browser kann die Prüfung nicht ausführen/);
    assert.equal(await page.evaluate(() => document.getElementById('checkButton').disabled), true);
});

test('every control has a German name, and the page goes by keyboard alone', async (t) => {
    const page = await openChecker();
    const controls = await page.$$eval('button:not([hidden]), select, textarea', (elements) =>
        elements.filter((e) => e.getClientRects().length > 0).map((e) => e.id));
    if (cannot.accessibleNames) {
        t.diagnostic(cannot.accessibleNames);
    } else {
        for (const id of controls)
            assert.notEqual((await accessible(page, `#${id}`)).name, '', id);
        assert.equal((await accessible(page, '#taskText')).name.startsWith('Aufgabe'), true);
        assert.equal((await accessible(page, '#exampleTask')).name, 'Beispielaufgabe');
    }
    // Tab reaches each control in the page's order, with a visible focus.
    const reached = [];
    for (let i = 0; i < controls.length; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(reached, controls);
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(outline, 'solid');
    // The result is announced: the summary is a status.
    assert.equal(await page.getAttribute('#summary', 'role'), 'status');
    assert.equal(await page.getAttribute('#refusal', 'role'), 'alert');
});

// A laptop's screen at 200 % zoom is half its width in the page's pixels: 512 by 384 of
// 1024 by 768, each pixel two. There, and by touch, the page works as at full size: nothing
// wider than the screen, each control within reach, a check by taps with the trace view.
test('at 200 % zoom and by touch the page checks and shows a trace without going sideways', async (t) => {
    const dir = tempDir(t);
    const names = ['null-falsch.zdl', 'richtig.zdl'];
    for (const name of names)
        fs.copyFileSync(path.join(root, 'tests/data/schueler', name), path.join(dir, name));
    fs.writeFileSync(path.join(dir, 'aufgabe.txt'), task);
    if (cannot.touch)
        t.diagnostic(`${cannot.touch}: clicks instead`);
    const page = await openPage(browser, {
        width: 512, height: 384, url: pathToFileURL(checkerPagePath).href, hasTouch: true,
        ...(cannot.pixelRatio ? {} : { deviceScaleFactor: 2 }),
    });
    const sideways = () => page.evaluate(() =>
        document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(await sideways(), 0, 'before the check');
    await page.selectOption('#exampleTask', 'multiplizieren');
    await page.setInputFiles('#programFiles', names.map((n) => path.join(dir, n)));
    await tap(page, '#checkButton');
    await page.waitForSelector('#results:not([hidden])');
    assert.equal(await page.textContent('#report'), pruefen(dir, ['aufgabe.txt', ...names]).out);
    assert.equal(await sideways(), 0, 'with the results');
    await tap(page, '#resultTable tbody tr:nth-child(1) button');
    await page.waitForSelector('#trace:not([hidden])');
    assert.equal(await sideways(), 0, 'with the trace');
    // Every control of the page can be scrolled to and lies within the screen's width.
    const outside = await page.$$eval('button, select, textarea', (controls) => controls
        .filter((c) => c.getClientRects().length > 0)
        .filter((c) => c.getBoundingClientRect().left < 0 ||
                       c.getBoundingClientRect().right > document.documentElement.clientWidth)
        .map((c) => c.id || c.textContent));
    assert.deepEqual(outside, []);
    await tap(page, '#traceClose');
    assert.equal(await page.isVisible('#trace'), false);
    assert.deepEqual(await scriptErrors(page), []);
});
