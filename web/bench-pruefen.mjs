// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the class checker's page in headless Chromium, beside zindel-run pruefen on the
// same machine in the same run: the file's size; a platform download of 30 pupils (five kinds
// of program, an endless one among them) with its worksheet, and one of 300 (ten classes),
// from the drop to the filled table, the page opened from disk and from a server; the page's
// memory after the large one. Prints figures, checks nothing.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { checkerPagePath, launch, platformZip, root, zindelRun } from './tests/helpers.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = 5;

console.log(`file: ${fs.statSync(checkerPagePath).size} bytes (${checkerPagePath})`);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zindel-bench-'));
// The page as a school server gives it.
const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(checkerPagePath));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origins = [['from disk', pathToFileURL(checkerPagePath).href],
                 ['from a server', `http://127.0.0.1:${server.address().port}/pruefen.html`]];
const browser = await launch();
try {
    const read = (name) => fs.readFileSync(path.join(root, name), 'latin1');
    const kinds = [
        ['loesung.zdl', read('examples/multiplizieren.zdl')],
        ['falsch.zdl', read('tests/data/schueler/null-falsch.zdl')],
        ['endlos.zdl', read('tests/data/schueler/endlos.zdl')],
        ['vergessen.zdl', read('tests/data/schueler/kein-programm.zdl')],
        ['bildschirm.png', '\x89PNG'],
    ];
    const task = path.join(root, 'examples/aufgaben/multiplizieren.txt');
    for (const pupils of [30, 300]) {
        const zip = path.join(scratch, `abgaben-${pupils}.zip`);
        const sheet = path.join(scratch, `Bewertungen-${pupils}.csv`);
        const members = [];
        let csv = '\ufeffID,"Vollständiger Name",Bewertung,Bestwertung,"Feedback als Kommentar"\n';
        for (let i = 0; i < pupils; ++i) {
            const number = 1000 + i;
            const [file, content] = kinds[i % kinds.length];
            members.push([`Schüler ${i}_${number}_assignsubmission_file/${file}`, content, false]);
            csv += `Teilnehmer/in${number},"Schüler ${i}",,"10,00",\n`;
        }
        platformZip(zip, members);
        fs.writeFileSync(sheet, csv);

        const native = [];
        for (let r = 0; r < rounds; ++r) {
            const start = process.hrtime.bigint();
            spawnSync(zindelRun, ['pruefen', '--bewertungstabelle', sheet, '--ausgabe',
                                  path.join(scratch, 'aus.csv'), task, zip]);
            native.push(Number(process.hrtime.bigint() - start) / 1e6);
        }

        const n = median(native);
        console.log(`${pupils} pupils with their worksheet: zindel-run ${n.toFixed(0)} ms ` +
                    `(median of ${rounds})`);
        for (const [origin, url] of origins) {
            const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
            const page = await context.newPage();
            await page.goto(url);
            await page.waitForSelector('html[data-ready]');
            await page.selectOption('#exampleTask', 'multiplizieren');
            await page.setInputFiles('#programFiles', zip);
            await page.setInputFiles('#worksheetFile', sheet);
            const inPage = [];
            for (let r = 0; r < rounds; ++r) {
                inPage.push(await page.evaluate(() => new Promise((resolve) => {
                    const results = document.getElementById('results');
                    results.hidden = true;
                    const start = performance.now();
                    new MutationObserver((_, observer) => {
                        if (!results.hidden) {
                            observer.disconnect();
                            requestAnimationFrame(() => resolve(performance.now() - start));
                        }
                    }).observe(results, { attributes: true });
                    document.getElementById('checkButton').click();
                })));
            }
            const workers = await page.evaluate(() => document.documentElement.dataset.workers);
            const p = median(inPage);
            console.log(`  page ${origin}: ${inPage[0].toFixed(0)} ms the first time, ${p.toFixed(0)} ms ` +
                        `(median of ${rounds}) to the filled table, ${(p / n).toFixed(2)} times ` +
                        `zindel-run; ${workers} workers`);
            if (pupils === 300 && origin === 'from disk') {
                const session = await context.newCDPSession(page);
                await session.send('Performance.enable');
                await session.send('HeapProfiler.collectGarbage');
                const { metrics } = await session.send('Performance.getMetrics');
                const m = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
                // The workers' memories lie outside the page's heap, in its renderer process.
                const info = await (await browser.newBrowserCDPSession()).send('SystemInfo.getProcessInfo');
                const resident = info.processInfo.filter((p) => p.type === 'renderer').map((p) => {
                    const status = fs.readFileSync(`/proc/${p.id}/status`, 'utf8');
                    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
                });
                console.log(`  memory after the large one: JS heap ${(m.JSHeapUsedSize / 1048576).toFixed(1)} MB ` +
                            `of ${(m.JSHeapTotalSize / 1048576).toFixed(1)} MB, ${m.Nodes} DOM nodes; ` +
                            `renderer processes (the page's with its workers among them) ` +
                            `${resident.map((r) => r.toFixed(0)).join(', ')} MB resident`);
            }
            await context.close();
        }
    }
} finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
}
