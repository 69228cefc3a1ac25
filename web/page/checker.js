// SPDX-License-Identifier: GPL-3.0-or-later
// The class checker's page: a task, what the class handed in, optionally the platform's
// worksheet; the checker inside ZindelChecker judges them by the rules and in the words of
// zindel-run pruefen, and gives back the report, the table and the filled worksheet. One
// pupil's program is a class of one.
// A worker's side: a checker of its own, which takes the task and then programs' bytes, each
// with a stretch of the cases, some at a time. Runs from its source text, beside the module and
// machineIo.
function checkerWorker() {
    let ready = null;
    let io = null;
    let M = null;
    onmessage = async ({ data }) => {
        if (data.wasm) {
            ready = ZindelChecker({ wasmBinary: data.wasm }).then((module) => {
                M = module;
                io = machineIo(M, 'zc');
            });
            return;
        }
        try {
            await ready;
            if (data.task !== undefined) {
                io.writeText(data.task);
                M._zc_task();
                return;
            }
            postMessage({
                results: data.work.map(([program, bytes, link, first, last]) => {
                    io.writeInput(bytes);
                    M._zc_check_content(link, first, last);
                    return [program, first, last, JSON.parse(io.outputText())];
                }),
            });
        } catch (e) {
            // Such as a module that cannot be made: the page then checks itself.
            postMessage({ failed: String(e) });
        }
    };
}

// A browser without DecompressionStream or WebAssembly's own exceptions cannot run the check;
// the page says so instead of staying empty.
function tooOld() {
    document.getElementById('refusal').textContent = 'Dieser Browser kann die Prüfung nicht ' +
        'ausführen: ihm fehlen neuere Teile von JavaScript und WebAssembly. Öffnen Sie die Seite ' +
        'in einem aktuellen Browser.';
    document.getElementById('checkButton').disabled = true;
}
(typeof DecompressionStream === 'function' ? loadModule(ZindelChecker)
    : Promise.reject(new Error('DecompressionStream'))).then(startChecker, tooOld);

function startChecker(M) {
    const io = machineIo(M, 'zc');
    const bounds = JSON.parse(io.say(M._zc_bounds));

    // What to check, in the order it was added: { kind: 'file' | 'zip' | 'folder', ... }.
    let inputs = [];
    let worksheet = null; // { name, file }
    let taskName = 'aufgabe.txt';
    let last = null; // the results of the last check

    const taskText = byId('taskText');
    const taskStatus = byId('taskStatus');
    const refusal = byId('refusal');
    const results = byId('results');

    // The task's mistakes as they are typed, in the form zindel-run gives them; a task file too
    // large to be read is refused until another task is chosen or typed.
    let taskRefusal = null;
    function readTask() {
        if (taskRefusal)
            return { mistake: taskRefusal };
        io.writeText(taskText.value);
        if (M._zc_task() === 0) {
            const { cases } = JSON.parse(io.outputText());
            return { cases };
        }
        const { line, column, message } = JSON.parse(io.outputText());
        return { mistake: `${taskName}:${line}:${column}: ${message}` };
    }
    // A check holds the checker's state until it has ended; the task is read again then.
    let checking = false;
    function showTask() {
        if (checking)
            return;
        const task = readTask();
        taskStatus.classList.toggle('mistake', !!task.mistake);
        taskStatus.textContent = task.mistake ??
            (task.cases === 1 ? '1 Fall' : `${task.cases} Fälle`);
    }
    taskText.addEventListener('input', () => {
        taskRefusal = null;
        showTask();
    });

    // The example tasks the page carries, by name.
    const examples = byId('exampleTask');
    for (const task of document.querySelectorAll('script[data-task]'))
        make('option', examples, { value: task.dataset.task, textContent: task.dataset.task });
    examples.addEventListener('change', () => {
        const task = document.querySelector(`script[data-task="${CSS.escape(examples.value)}"]`);
        if (!task)
            return;
        taskText.value = task.textContent.replace(/^\n/, '');
        taskName = examples.value + '.txt';
        taskRefusal = null;
        showTask();
    });
    async function openTask(file) {
        examples.value = '';
        taskName = file.name;
        taskRefusal = null;
        if (file.size > bounds.task) {
            io.writeText(file.name);
            M._zc_name();
            taskRefusal = io.say(M._zc_too_large, 0) + '.';
        } else {
            taskText.value = await file.text();
        }
        showTask();
    }
    const taskFile = byId('taskFile');
    byId('taskFileButton').addEventListener('click', () => taskFile.click());
    taskFile.addEventListener('change', () => {
        if (taskFile.files[0])
            openTask(taskFile.files[0]);
        taskFile.value = '';
    });

    // Inputs: programs and ZIP files, folders, and the worksheet, by picker or by dropping.
    const inputList = byId('inputList');
    function showInputs() {
        inputList.replaceChildren(...inputs.map((input) => Object.assign(document.createElement('li'), {
            textContent: input.kind === 'folder' ? `${input.name}/ (${input.files.length} Dateien)`
                : input.file.name,
        })));
    }
    function addFiles(files) {
        for (const file of files) {
            if (/\.csv$/i.test(file.name))
                setWorksheet(file);
            else
                inputs.push({ kind: /\.zip$/i.test(file.name) ? 'zip' : 'file', name: file.name, file });
        }
        showInputs();
        prepareWorkers();
    }
    // A folder's files by their paths from its name on: "klasse/Anna_1002_.../a.zdl".
    function addFolder(name, files) {
        if (name)
            inputs.push({ kind: 'folder', name, files });
        showInputs();
        prepareWorkers();
    }
    // The files of a dropped folder, through the entries the browser gives for a drop.
    async function droppedFolder(entry, path = entry.name) {
        if (entry.isFile)
            return [{ path, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) }];
        const reader = entry.createReader();
        const files = [];
        // The entries come a batch at a time, until an empty one.
        for (let batch; (batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject))).length > 0;)
            for (const child of batch)
                files.push(...await droppedFolder(child, `${path}/${child.name}`));
        return files;
    }
    async function addDropped(files, items) {
        // The entries are there only while the drop is handled.
        const entries = [...(items ?? [])].filter((item) => item.kind === 'file')
            .map((item) => item.webkitGetAsEntry?.() ?? null);
        const plain = [...files].filter((_, i) => !entries[i]?.isDirectory);
        addFiles(plain);
        for (const entry of entries.filter((e) => e?.isDirectory)) {
            try {
                addFolder(entry.name, await droppedFolder(entry));
            } catch {
                refusal.textContent = `Der Ordner ${entry.name} ließ sich nicht lesen; wählen Sie ihn über „Ordner wählen …“.`;
            }
        }
    }
    const programFiles = byId('programFiles');
    const folderFiles = byId('folderFiles');
    byId('programButton').addEventListener('click', () => programFiles.click());
    byId('folderButton').addEventListener('click', () => folderFiles.click());
    // Not every browser lets a page pick a folder.
    byId('folderButton').hidden = !('webkitdirectory' in folderFiles);
    programFiles.addEventListener('change', () => {
        addFiles(programFiles.files);
        programFiles.value = '';
    });
    folderFiles.addEventListener('change', () => {
        const picked = [...folderFiles.files];
        addFolder(picked[0]?.webkitRelativePath.split('/')[0],
                  picked.map((file) => ({ path: file.webkitRelativePath, file })));
        folderFiles.value = '';
    });
    byId('clearButton').addEventListener('click', () => {
        inputs = [];
        showInputs();
    });
    acceptDroppedFiles(addDropped);

    const worksheetFile = byId('worksheetFile');
    function setWorksheet(file) {
        worksheet = file ? { name: file.name, file } : null;
        byId('worksheetName').textContent = file ? file.name : '';
        byId('worksheetClear').hidden = !file;
    }
    byId('worksheetButton').addEventListener('click', () => worksheetFile.click());
    byId('worksheetClear').addEventListener('click', () => setWorksheet(null));
    worksheetFile.addEventListener('change', () => {
        setWorksheet(worksheetFile.files[0] ?? null);
        worksheetFile.value = '';
    });

    const bytesOf = async (file) => new Uint8Array(await file.arrayBuffer());
    // A program file as far as the check reads it: of a large one, a start that the checker
    // says is enough, so that a file of 100 MB costs no 100 MB.
    async function programOf(file) {
        for (let length = 1 << 20; length < file.size; length *= 4) {
            const start = new Uint8Array(await file.slice(0, length).arrayBuffer());
            io.writeInput(start);
            if (M._zc_reads_within() !== 0)
                return start;
        }
        return bytesOf(file);
    }
    const wants = (name) => {
        io.writeText(name);
        return M._zc_zip_wants() !== 0;
    };
    // A call of the checker with its input, text or bytes.
    const call = (name, input, ...args) => {
        if (typeof input === 'string')
            io.writeText(input);
        else
            io.writeInput(input);
        return M[`_zc_${name}`](...args);
    };
    const named = (name) => call('name', name);

    // The inputs into the checker, as zindel-run takes its arguments; gives a refusal, or null.
    // The task is the one the workers take too, however it is edited meanwhile.
    let checkedTask = '';
    let checkedCases = 0;
    async function gather() {
        checkedTask = taskText.value;
        call('task', checkedTask);
        checkedCases = JSON.parse(io.outputText()).cases;
        for (const input of [...inputs]) {
            if (input.kind === 'file') {
                named(input.name);
                call('file', await programOf(input.file));
            } else if (input.kind === 'folder') {
                named(input.name);
                call('folder', '');
                for (const { path, file } of input.files) {
                    named(path);
                    call('folder_file', wants(path) ? await programOf(file) : new Uint8Array());
                }
                call('folder_end', '');
            } else {
                named(input.name);
                call('zip', '');
                let members;
                try {
                    members = await readZip(input.file, wants, bounds);
                } catch (e) {
                    if (!(e instanceof ZipFault))
                        throw e;
                    named(e.member ?? '');
                    call('zip_refusal', e.fault, e.member === null ? 0 : 1);
                    return io.outputText() + '.';
                }
                for (const member of members) {
                    named(member.name);
                    call('zip_member', member.content ?? new Uint8Array(), member.content ? 1 : 0,
                         member.link ? 1 : 0);
                }
                call('zip_end', '');
            }
        }
        if (worksheet) {
            named(worksheet.name);
            if (worksheet.file.size > bounds.worksheet)
                return io.say(M._zc_too_large, 1) + '.';
            if (call('worksheet', await bytesOf(worksheet.file)) !== 0)
                return io.outputText() + '.';
        }
        return null;
    }

    // Workers, one a core, each with a checker of its own, made from the page's own module; a
    // browser that gives a page no worker checks in the page itself.
    const workerSource = () => [
        byId('checkerModule').textContent, machineIo.toString(), `(${checkerWorker.toString()})();`,
    ].join('\n');
    const cores = () => Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 16));
    let workers = null;
    function startWorkers(count) {
        if (typeof Worker !== 'function')
            return [];
        const url = URL.createObjectURL(new Blob([workerSource()], { type: 'text/javascript' }));
        const wasm = M.wasmBytes;
        const started = [];
        try {
            for (let i = 0; i < count; ++i) {
                const worker = new Worker(url);
                worker.postMessage({ wasm });
                started.push(worker);
            }
        } catch {
            started.forEach((w) => w.terminate());
            return [];
        } finally {
            URL.revokeObjectURL(url);
        }
        return started;
    }
    function stopWorkers() {
        workers?.forEach((w) => w.terminate());
        workers = null;
    }
    // Inputs that may hold more than one program: the workers start while the rest is chosen.
    // Idle for a minute, they end, and their memory with them.
    let idle = null;
    function idleWorkers() {
        clearTimeout(idle);
        idle = setTimeout(() => {
            if (!checking)
                stopWorkers();
        }, 60000);
    }
    function prepareWorkers() {
        if (inputs.length > 1 || inputs.some((input) => input.kind !== 'file'))
            workers ??= startWorkers(cores());
        idleWorkers();
    }

    const progress = byId('progress');
    const cancelButton = byId('cancelButton');
    let cancel = null;
    // The programs' results from the workers: pieces of work, a program with a stretch of its
    // cases, some at a time to whichever worker is free. Gives false when a worker failed, so
    // that the page checks itself.
    function checkInWorkers(count) {
        workers ??= startWorkers(Math.min(cores(), count));
        if (workers.length === 0 || checkedCases === 0)
            return Promise.resolve(false);
        // Enough pieces that the workers finish together, however few the programs are, and
        // no piece of fewer than 16 cases, nor so many that messages cost much.
        const pieces = Math.max(1, Math.min(Math.ceil(workers.length * 4 / count),
                                            Math.ceil(checkedCases / 16)));
        const stretch = Math.ceil(checkedCases / pieces);
        const work = [];
        const casesLeft = [];
        for (let p = 0; p < count; ++p) {
            const link = M._zc_program(p);
            const bytes = io.outputBytes();
            for (let first = 0; first < checkedCases; first += stretch)
                work.push([p, bytes, link, first, Math.min(first + stretch, checkedCases)]);
            casesLeft.push(checkedCases);
        }
        const batch = Math.max(1, Math.ceil(work.length / (workers.length * 4)));
        return new Promise((resolve) => {
            let next = 0;
            let taken = 0;
            let done = 0;
            const finish = (ok) => {
                cancel = null;
                for (const worker of workers ?? [])
                    worker.onmessage = worker.onerror = null;
                resolve(ok);
            };
            cancel = () => {
                stopWorkers();
                finish('cancelled');
            };
            const give = (worker) => {
                if (next >= work.length)
                    return;
                const share = work.slice(next, next + batch);
                next += share.length;
                worker.postMessage({ work: share });
            };
            for (const worker of workers) {
                worker.onerror = () => {
                    stopWorkers();
                    finish(false);
                };
                worker.onmessage = ({ data }) => {
                    if (data.failed) {
                        worker.onerror();
                        return;
                    }
                    for (const [program, first, last, result] of data.results) {
                        result.failures.forEach((failure, i) => {
                            io.writeText(failure);
                            M._zc_take_failure(result.failedCases[i] ?? -1);
                        });
                        M._zc_take_result(program, first, last, result.passed, result.unreadable);
                        casesLeft[program] -= last - first;
                        if (casesLeft[program] === 0)
                            ++done;
                    }
                    taken += data.results.length;
                    progress.value = done;
                    if (taken === work.length)
                        finish(true);
                    else
                        give(worker);
                };
                worker.postMessage({ task: checkedTask });
                give(worker);
            }
        });
    }

    const checkButton = byId('checkButton');
    checkButton.addEventListener('click', async () => {
        checkButton.disabled = true;
        checking = true;
        results.hidden = true;
        refusal.textContent = '';
        try {
            const task = readTask();
            if (task.mistake) {
                refusal.textContent = task.mistake;
                return;
            }
            if (inputs.length === 0) {
                refusal.textContent = 'Wählen Sie zuerst die Programme oder den Download aller ' +
                    'Abgaben.';
                return;
            }
            const refused = await gather();
            if (refused) {
                refusal.textContent = refused;
                return;
            }
            const count = M._zc_program_count();
            progress.max = Math.max(1, count);
            progress.value = 0;
            byId('checking').hidden = false;
            const inWorkers = count > 1 ? await checkInWorkers(count) : false;
            document.documentElement.dataset.workers = inWorkers === true ? workers.length : 0;
            if (inWorkers === 'cancelled') {
                refusal.textContent = 'Die Prüfung wurde abgebrochen.';
                return;
            }
            M._zc_run();
            progress.value = progress.max;
            show(JSON.parse(io.outputText()));
        } catch (e) {
            refusal.textContent = e.name === 'NotReadableError' || e.name === 'NotFoundError'
                ? 'Eine Datei ließ sich nicht lesen; wählen Sie sie erneut.'
                : 'Die Prüfung ist gescheitert: ' + e.message;
        } finally {
            byId('checking').hidden = true;
            checking = false;
            checkButton.disabled = false;
            idleWorkers();
            showTask();
        }
    });
    cancelButton.addEventListener('click', () => cancel?.());

    // The results: the summary (the report's last line) announced, the warnings, a table to sort,
    // the whole report and the downloads.
    let order = 'given';
    function show(result) {
        last = result;
        const lines = result.report.trimEnd().split('\n');
        byId('summary').textContent = lines.at(-1);
        byId('warnings').replaceChildren(
            ...result.warnings.map((w) => Object.assign(document.createElement('p'), { textContent: w })));
        byId('report').textContent = result.report;
        byId('downloadWorksheet').hidden = result.filled === undefined;
        trace.hidden = true;
        showTable();
        results.hidden = false;
    }
    // A row a pupil: passed of all cases, the grade where the worksheet gives one, the file
    // that counts and its first failing case.
    function showTable() {
        const rows = [...last.pupils];
        if (order === 'name')
            rows.sort((a, b) => a.name.localeCompare(b.name, 'de'));
        else if (order === 'result')
            rows.sort((a, b) => a.passed / a.cases - b.passed / b.cases);
        const graded = rows.some((r) => r.grade !== undefined);
        byId('gradeColumn').hidden = !graded;
        byId('resultTable').tBodies[0].replaceChildren(...rows.map((r) => {
            const row = document.createElement('tr');
            row.classList.toggle('failed', r.passed < r.cases);
            make('td', row, { textContent: r.name });
            make('td', row, { className: 'count', textContent: `${r.passed}/${r.cases}` });
            if (graded)
                make('td', row, { className: 'count', textContent: r.grade ?? '' });
            make('td', row, { textContent: r.file });
            const failure = make('td', row, { textContent: r.failure });
            if (r.traceable)
                make('button', failure, {
                    type: 'button', textContent: 'Ansehen', onclick: () => showTrace(r.program),
                }, {
                    'data-program': r.program,
                    'aria-label': `${r.name}: Programm und erste Schritte ansehen`,
                });
            return row;
        }));
    }
    // A program beside its first failing case: its rows as the grid shows them, the pointer at
    // the row the run ended in, and its first steps in that case.
    const trace = byId('trace');
    let traced = null; // the program shown
    function showTrace(program) {
        if (M._zc_trace(program) !== 0)
            return;
        const t = JSON.parse(io.outputText());
        traced = program;
        byId('traceHeading').textContent = `Programm: ${t.name}`;
        byId('traceCase').textContent = `Erster falscher Fall: ${t.failure}`;
        byId('traceRows').tBodies[0].replaceChildren(...t.rows.map(([instruction, operand], i) => {
            const row = document.createElement('tr');
            const current = i + 1 === t.pc;
            row.classList.toggle('current', current);
            make('td', row, { className: 'row', textContent: i + 1 });
            make('td', row, { className: 'cell', textContent: instruction });
            make('td', row, { className: 'cell', textContent: operand });
            const pointer = make('td', row, { className: 'pointer' });
            if (current) {
                make('span', pointer, { textContent: '◀' }, { 'aria-hidden': 'true' });
                make('span', pointer, { className: 'invisible', textContent: 'hier steht der Programmzähler' });
            }
            return row;
        }));
        const lines = [...t.lines];
        if (t.steps > t.lines.length)
            lines.push(`… ${(t.steps - t.lines.length).toLocaleString('de-DE')} weitere Schritte`);
        if (t.error)
            lines.push(t.error);
        lines.push(t.end);
        byId('traceLines').textContent = lines.join('\n') + '\n';
        trace.hidden = false;
        byId('traceHeading').focus();
        trace.scrollIntoView({ block: 'start' });
    }
    byId('traceClose').addEventListener('click', () => {
        trace.hidden = true;
        byId('resultTable').querySelector(`button[data-program="${traced}"]`)?.focus();
    });

    byId('sortByName').addEventListener('click', () => {
        order = 'name';
        showTable();
    });
    byId('sortByResult').addEventListener('click', () => {
        order = 'result';
        showTable();
    });
    byId('copyReport').addEventListener('click', () => navigator.clipboard?.writeText(last.report));
    byId('downloadTable').addEventListener('click', () =>
        download(new TextEncoder().encode(last.table), 'ergebnis.csv', 'text/csv'));
    // A new name, so that the copy never takes the place of the downloaded sheet.
    byId('downloadWorksheet').addEventListener('click', () =>
        download(new TextEncoder().encode(last.filled),
                 worksheet.name.replace(/(\.csv)?$/i, '-bewertet.csv'), 'text/csv'));

    showTask();
    document.documentElement.dataset.ready = 'true';
}
