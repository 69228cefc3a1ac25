// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's window in the page. It builds the window's controls where the layout puts
// them, hands what the pupil does to the machine and shows what the machine reports. The
// machine, the file format, the layout, the box pictures and the words are the C++ ones inside
// ZindelMachine; nothing here decides what a program does.
loadModule(ZindelMachine).then((M) => {
    const kFace = 0xffefefef; // the window's face colour, as the body's background
    const io = machineIo(M);

    // The layout for this screen; a smaller one gets the smallest the window was made for.
    const W = Math.max(window.innerWidth, 640);
    const H = Math.max(window.innerHeight, 480);
    M._zw_start(W, H, kFace);
    const machine = JSON.parse(io.say(M._zw_describe));
    const { layout, rows, registers, causes, changes } = machine;
    const words = {
        registerBox: (reg, count) => io.say(M._zw_register_box_name, reg, count),
        countButton: (reg, count) => io.say(M._zw_count_button_name, reg, count),
        numberButton: (reg) => io.say(M._zw_number_button_name, reg),
        pointerInRow: (row) => io.say(M._zw_pointer_announcement, row),
        speed: (ms) => io.say(M._zw_speed_description, ms),
    };

    function drawPicture(canvas, id) {
        const w = M._zw_picture_width(id);
        const h = M._zw_picture_height(id);
        const at = M._zw_picture(id);
        const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, at, 4 * w * h).slice();
        canvas.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
    }
    function pictureCanvas(parent, id, name) {
        const canvas = make('canvas', parent, {
            width: M._zw_picture_width(id), height: M._zw_picture_height(id),
        });
        canvas.style.imageRendering = 'pixelated';
        if (name)
            canvas.setAttribute('aria-label', name);
        else
            canvas.setAttribute('aria-hidden', 'true');
        drawPicture(canvas, id);
        return canvas;
    }

    // The window, control by control in the design's order: a later one lies above an earlier
    // one, and the focus follows the same order.
    const win = byId('window');
    win.style.width = W + 'px';
    win.style.height = H + 'px';

    const boxPanel = place(make('div', win, { id: 'BoxPanel', className: 'panel' },
                                { role: 'group', 'aria-label': 'Register' }),
                           ...layout.boxPanel);
    const numberPanel = place(make('div', win, { id: 'NumberPanel', className: 'panel' }),
                              ...layout.numberPanel);
    const countPanel = place(make('div', win, { id: 'CountPanel', className: 'panel' }),
                             ...layout.countPanel);
    const boxes = [];
    const countButtons = [];
    for (let reg = 1; reg <= registers; ++reg) {
        const top = layout.rowTops[reg - 1];
        const box = pictureCanvas(boxPanel, reg, words.registerBox(reg, 0));
        box.id = 'RegisterBox' + reg;
        box.setAttribute('role', 'img');
        boxes.push(place(box, layout.boxLeft, top, layout.boxWidth, layout.rowHeight));
    }
    for (let reg = 1; reg <= registers; ++reg) {
        const button = make('button', numberPanel,
                            { id: 'RegisterNumberButton' + reg, textContent: String(reg) },
                            { 'aria-label': words.numberButton(reg) });
        place(button, layout.numberLeft, layout.rowTops[reg - 1], layout.numberWidth,
              layout.rowHeight);
    }
    for (let reg = 1; reg <= registers; ++reg) {
        const count = M._zw_register(reg);
        const button = make('button', countPanel, {
            id: 'RegisterCountButton' + reg, className: 'count', textContent: String(count),
        }, { 'aria-label': words.countButton(reg, count) });
        button.addEventListener('click', () => command(() => M._zw_add_match(reg)));
        countButtons.push(place(button, layout.countLeft, layout.rowTops[reg - 1],
                                layout.countWidth, layout.rowHeight));
    }

    const commandButton = (id, caption, left, width, handler) => {
        const button = place(make('button', win, { id, textContent: caption }), left, 16, width, 33);
        button.addEventListener('click', handler);
        return button;
    };
    commandButton('SaveButton', 'Speichern', 40, 89, () => save());
    commandButton('LoadButton', 'Laden', 152, 89, () => byId('openFile').click());
    commandButton('StepButton', 'Einzelschritt', 264, 89, () => command(() => M._zw_step()));
    const startStop = commandButton('StartStopButton', 'Start', 376, 89, () => {
        startStop.textContent = M._zw_running() ? 'Start' : 'Stopp';
        M._zw_toggle_run();
    });
    commandButton('ResetButton', 'Rücksetzen', 488, 89, () => command(() => M._zw_reset()));
    const help = place(make('textarea', win, { id: 'HelpPanel', hidden: true, spellcheck: false },
                            { 'aria-label': 'Hilfe' }), 264, 96, 529, 289);
    help.value = machine.helpText;
    const helpButton = commandButton('HelpButton', 'Hilfe!', 600, 75, () => {
        help.hidden = !help.hidden;
        helpButton.textContent = help.hidden ? 'help' : 'helpaus';
    });
    const speedBar = place(make('div', win, { id: 'SpeedBar', tabIndex: 0 }, {
        role: 'slider', 'aria-label': 'Geschwindigkeit', 'aria-orientation': 'horizontal',
    }), 376, 56, 89, 13);

    // The pointer's figures stand right of the grid, the cells above them.
    const [ellipse] = machine.pointer;
    const areaWidth = layout.gridRight + M._zw_picture_width(ellipse.picture) +
        M._zw_picture_width(machine.pointer.at(-1).picture) + 25;
    // Firefox makes a scrolling area a tab stop of its own; the window's is none.
    const programArea = place(make('div', win, { id: 'ProgramArea', tabIndex: -1 }),
                              layout.gridLeft, layout.gridTop, areaWidth, layout.boxPanel[3]);
    const grid = make('div', programArea, { id: 'grid' });
    grid.style.height = 24 * rows + 'px';
    grid.style.width = areaWidth - 4 + 'px';

    const shift = Math.max(0, layout.gridRight - ellipse.left);
    const pointer = machine.pointer.map((figure) => {
        const canvas = pictureCanvas(grid, figure.picture);
        canvas.id = figure.name;
        canvas.classList.add('at');
        canvas.style.left = figure.left + shift + 'px';
        return { canvas, down: figure.down };
    });

    const cells = [];
    const cellOf = (cell) => cells[cell - 1];
    const columns = [
        { first: 1, left: 0, width: layout.instructionWidth, name: 'Befehl' },
        { first: 1 + rows, left: layout.instructionWidth, width: layout.operandWidth,
          name: 'Operand' },
        { first: 1 + 2 * rows, left: layout.instructionWidth + layout.operandWidth,
          width: layout.rowNumberWidth, name: 'Nummer' },
    ];
    for (let row = 1; row <= rows; ++row) {
        for (const [column, c] of columns.entries()) {
            const cell = c.first + row - 1;
            const input = make('input', grid, {
                id: 'ProgramCell' + cell, type: 'text', value: io.say(M._zw_cell, cell),
                spellcheck: false, autocomplete: 'off', disabled: column === 2,
                className: column === 0 ? 'instruction' : '',
            }, {
                'aria-label': `Zeile ${row}, ${c.name}`, autocapitalize: 'off', autocorrect: 'off',
            });
            place(input, c.left, 24 * (row - 1), c.width, 24);
            // What is typed, pasted or undone goes to the machine at once.
            input.addEventListener('input', () => setCell(cell, input.value));
            cells[cell - 1] = input;
        }
    }

    // The machine's side: what it reports is applied after every call into it.
    function setCell(cell, text) {
        io.writeText(text);
        M._zw_set_cell(cell);
        applyChanges();
    }

    function applyChanges() {
        const count = M._zw_change_count();
        if (count === 0)
            return;
        const queued = new Int32Array(M.HEAPU8.buffer, M._zw_changes(), 5 * count).slice();
        M._zw_clear_changes();
        for (let i = 0; i < queued.length; i += 5) {
            const [kind, a, b, c, d] = queued.subarray(i, i + 5);
            if (kind === changes.cell)
                cellChanged(a);
            else if (kind === changes.register)
                registerChanged(a, b, c, d);
            else if (kind === changes.pointer)
                pointerMoved(a);
        }
    }

    // A text the cell already shows, as the machine stores it, came from the cell itself: the
    // cell keeps what was typed and where the cursor stands.
    function cellChanged(cell) {
        const input = cellOf(cell);
        io.writeText(input.value);
        if (!M._zw_cell_shows(cell))
            input.value = io.say(M._zw_cell, cell);
    }

    // A step paints before it shows the new count, a count button shows the count first.
    function registerChanged(reg, from, to, cause) {
        const button = countButtons[reg - 1];
        const showCount = () => {
            button.textContent = String(to);
            button.setAttribute('aria-label', words.countButton(reg, to));
        };
        if (cause === causes.countButton)
            showCount();
        const boxName = words.registerBox(reg, to);
        drawPicture(boxes[reg - 1], reg);
        boxes[reg - 1].setAttribute('aria-label', boxName);
        if (cause !== causes.countButton)
            showCount();
        if (from !== to)
            announce(boxName);
    }

    let pointerRow = 1;
    function placePointer(row) {
        for (const figure of pointer)
            figure.canvas.style.top = 24 * (row - 1) + figure.down + 'px';
    }
    function describeRow(row, description) {
        for (const column of columns) {
            const input = cellOf(column.first + row - 1);
            if (description)
                input.setAttribute('aria-description', description);
            else
                input.removeAttribute('aria-description');
        }
    }
    // During a run only a new row is announced.
    function pointerMoved(row) {
        placePointer(row);
        if (row !== pointerRow) {
            describeRow(pointerRow, '');
            pointerRow = row;
            describeRow(pointerRow, machine.pointerHere);
        } else if (M._zw_running()) {
            return;
        }
        announce(words.pointerInRow(row));
    }
    placePointer(M._zw_program_counter());
    describeRow(pointerRow, machine.pointerHere);

    const announce = makeAnnouncer(byId('announcer'));

    // While the report is open and for a grace after it the run steps no more (the machine's
    // run control decides).
    const report = makeReport(byId('report'), {
        text: byId('reportText'), ok: byId('reportOk'), closed: () => M._zw_report_closed(),
    });

    // A command into the machine: what changed is shown, then the report if it failed.
    function command(call) {
        const failed = call();
        applyChanges();
        if (failed)
            report.show(io.say(M._zw_report));
    }
    // A file failure by the name of the browser's error; the machine gives its code and message.
    const failFile = (error) => command(() => {
        io.writeText(error.name);
        return M._zw_fail_file();
    });

    // The run timer: the machine's first interval until the speed bar first changes, then the
    // bar's value. Ticks keep their time from the first one and missed ones are dropped, not
    // made up.
    let interval = machine.firstInterval;
    let timer = 0;
    let due = 0;
    function startTimer() {
        clearTimeout(timer);
        due = performance.now() + interval;
        timer = setTimeout(tick, interval);
    }
    function tick() {
        const now = performance.now();
        do
            due += interval;
        while (due <= now);
        timer = setTimeout(tick, due - now);
        if (!report.isOpen())
            command(() => M._zw_tick());
    }
    startTimer();

    // What the machine does: until the bar first moves, its first interval.
    const describeSpeed = () => speedBar.setAttribute('aria-description', words.speed(interval));
    makeSpeedBar(speedBar, { value: 100, min: 50, max: 1000, single: 20, page: 100 }, (value) => {
        // A new interval restarts the timer, so an unchanged one is left alone.
        if (interval !== value) {
            interval = value;
            startTimer();
        }
        describeSpeed();
    });
    describeSpeed();

    makeOpcodeMenu(byId('opcodeMenu'), machine.opcodes, cells.slice(0, rows), (cell, word) => {
        cell.value = word;
        setCell(cells.indexOf(cell) + 1, word);
    });

    // Files. Loading reads as much as the program's lines need, as the window does; the machine
    // decodes the bytes.
    let fileName = 'programm.zdl';
    async function loadFile(file) {
        let bytes;
        try {
            bytes = await fileStart(file, 3 * rows);
        } catch (e) {
            failFile(e);
            return;
        }
        io.writeInput(bytes);
        command(() => M._zw_decode());
        fileName = file.name;
    }
    const openFile = byId('openFile');
    openFile.addEventListener('change', () => {
        const file = openFile.files[0];
        openFile.value = '';
        if (file)
            loadFile(file);
    });
    acceptDroppedFiles((files) => loadFile(files[0]));

    const programFileBytes = () => {
        M._zw_encode();
        return io.outputBytes();
    };
    async function save() {
        try {
            const saved = await saveFile(programFileBytes, fileName, {
                description: 'Zindel', accept: { 'application/octet-stream': ['.zdl'] },
            });
            if (saved)
                fileName = saved;
        } catch (e) {
            failFile(e);
        }
    }

    document.documentElement.dataset.ready = 'true';
    performance.mark('zindel-ready');
});
