// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the machine. It builds the window's controls where the layout puts them,
// hands what the pupil does to the machine and shows what the machine reports. The machine, the
// file format, the layout and the box pictures are the C++ ones inside ZindelMachine; nothing
// here decides what a program does.
'use strict';

// The machine's code, from the base64 the page carries.
function machineCode() {
    const text = document.getElementById('machineCode').textContent.trim();
    if (Uint8Array.fromBase64)
        return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i)
        bytes[i] = binary.charCodeAt(i);
    return bytes;
}

ZindelMachine({ wasmBinary: machineCode() }).then((M) => {
    const kRows = 31;
    const kRegisters = 8;
    const kFace = 0xffefefef; // the window's face colour, as the body's background
    const kPointerHere = 'Zeiger steht hier';
    const kHelpText = '\n' +
        'Die Befehle des Zindel Computers:\n' +
        '\n' +
        '   jmp XX :   Setze Programmzähler auf Befehl Nr. XX         (jmp=jump).\n' +
        '               \n' +
        '   dec YY:   Entferne Streichholz aus Register Nr. YY         (dcrementiere)\n' +
        '                   und gehe zum nächsten Befehl.\n' +
        '\n' +
        '    inc YY:   Lege ein Streichholz in Register Nr. YY            (incrementiere)\n' +
        '                  und gehe zum nächsten Befehl.\n' +
        '\n' +
        '    isz YY:   Prüfe Register YY .                           (is zero ?)\n' +
        '                  Wenn es nicht leer ist, gehe zum nächsten Befehl,\n' +
        '                  wenn  es leer ist, zum übernächsten.\n' +
        '\n' +
        '    stp:          Stop!';
    const kOpcodes = ['dec', 'inc', 'isz', 'jmp', 'stp'];
    // What changed a register, as the machine numbers it.
    const Cause = { Step: 0, CountButton: 1, Reset: 2 };
    // The pictures the machine paints: boxes 1 to 8, then the pointer's figures.
    const Figure = { Ellipse: 9, Post: 10, Bar: 11, Square: 12 };

    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const byId = (id) => document.getElementById(id);

    // Bytes to and from the machine.
    function writeInput(bytes) {
        const at = M._zw_input(bytes.length);
        M.HEAPU8.set(bytes, at);
    }
    function outputBytes() {
        const at = M._zw_output();
        return M.HEAPU8.slice(at, at + M._zw_output_size());
    }
    const outputText = () => decoder.decode(outputBytes());

    // The layout for this screen; a smaller one gets the smallest the window was made for.
    const W = Math.max(window.innerWidth, 640);
    const H = Math.max(window.innerHeight, 480);
    M._zw_start(W, H, kFace);
    const layoutAt = M._zw_layout(); // first: the call may grow the memory
    const numbers = new Int32Array(M.HEAPU8.buffer, layoutAt, 34).slice();
    const rect = (i) => numbers.slice(i, i + 4);
    const layout = {
        boxPanel: rect(0), numberPanel: rect(4), countPanel: rect(8),
        boxLeft: numbers[13], boxWidth: numbers[14], rowHeight: numbers[15],
        rowTops: numbers.slice(16, 24),
        numberLeft: numbers[24], numberWidth: numbers[25],
        countLeft: numbers[26], countWidth: numbers[27],
        gridLeft: numbers[28], gridTop: numbers[29],
        instructionWidth: numbers[30], operandWidth: numbers[31], rowNumberWidth: numbers[32],
        gridRight: numbers[33],
    };

    function make(tag, parent, props = {}, attrs = {}) {
        const el = document.createElement(tag);
        Object.assign(el, props);
        for (const [name, value] of Object.entries(attrs))
            el.setAttribute(name, value);
        parent.append(el);
        return el;
    }
    function place(el, left, top, width, height) {
        el.classList.add('at');
        Object.assign(el.style, {
            left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px',
        });
        return el;
    }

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

    // What a screen reader hears of a register.
    function matchesText(count) {
        const magnitude = Math.abs(count);
        return (count < 0 ? 'minus ' : '') + magnitude +
            (magnitude === 1 ? ' Streichholz' : ' Streichhölzer');
    }
    const registerBoxName = (reg, count) => `Register ${reg}: ${matchesText(count)}`;
    const countButtonName = (reg, count) =>
        registerBoxName(reg, count) + ', ein Streichholz dazulegen';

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
    const numberButtons = [];
    const countButtons = [];
    for (let reg = 1; reg <= kRegisters; ++reg) {
        const top = layout.rowTops[reg - 1];
        const box = pictureCanvas(boxPanel, reg, registerBoxName(reg, 0));
        box.id = 'RegisterBox' + reg;
        box.setAttribute('role', 'img');
        boxes.push(place(box, layout.boxLeft, top, layout.boxWidth, layout.rowHeight));
    }
    for (let reg = 1; reg <= kRegisters; ++reg) {
        const button = make('button', numberPanel,
                            { id: 'RegisterNumberButton' + reg, textContent: String(reg) },
                            { 'aria-label': 'Register ' + reg });
        numberButtons.push(place(button, layout.numberLeft, layout.rowTops[reg - 1],
                                 layout.numberWidth, layout.rowHeight));
    }
    for (let reg = 1; reg <= kRegisters; ++reg) {
        const count = M._zw_register(reg);
        const button = make('button', countPanel, {
            id: 'RegisterCountButton' + reg, className: 'count', textContent: String(count),
        }, { 'aria-label': countButtonName(reg, count) });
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
    help.value = kHelpText;
    const helpButton = commandButton('HelpButton', 'Hilfe!', 600, 75, () => {
        help.hidden = !help.hidden;
        helpButton.textContent = help.hidden ? 'help' : 'helpaus';
    });
    const speedBar = place(make('div', win, { id: 'SpeedBar', tabIndex: 0 }, {
        role: 'slider', 'aria-label': 'Geschwindigkeit', 'aria-orientation': 'horizontal',
        'aria-valuemin': '50', 'aria-valuemax': '1000',
    }), 376, 56, 89, 13);

    const areaWidth = layout.gridRight + 193 + 9 + 25;
    // Firefox makes a scrolling area a tab stop of its own; the window's is none.
    const programArea = place(make('div', win, { id: 'ProgramArea', tabIndex: -1 }),
                              layout.gridLeft, layout.gridTop, areaWidth, layout.boxPanel[3]);
    const grid = make('div', programArea, { id: 'grid' });
    grid.style.height = 24 * kRows + 'px';
    grid.style.width = areaWidth - 4 + 'px';

    // The pointer's figures stand right of the grid, the cells above them.
    const shift = Math.max(0, layout.gridRight - 12);
    const pointer = [
        { id: Figure.Ellipse, left: 12 + shift, down: 5 },
        { id: Figure.Post, left: 76 + shift, down: 5 },
        { id: Figure.Bar, left: 140 + shift, down: 5 },
        { id: Figure.Square, left: 196 + shift, down: 8 },
    ];
    const pointerNames = { [Figure.Ellipse]: 'PointerEllipse', [Figure.Post]: 'PointerPost',
                           [Figure.Bar]: 'PointerBar', [Figure.Square]: 'PointerSquare' };
    for (const figure of pointer) {
        figure.canvas = pictureCanvas(grid, figure.id);
        figure.canvas.id = pointerNames[figure.id];
        figure.canvas.classList.add('at');
        figure.canvas.style.left = figure.left + 'px';
    }

    const cells = [];
    const cellOf = (cell) => cells[cell - 1];
    const columns = [
        { first: 1, left: 0, width: layout.instructionWidth, name: 'Befehl' },
        { first: 1 + kRows, left: layout.instructionWidth, width: layout.operandWidth,
          name: 'Operand' },
        { first: 1 + 2 * kRows, left: layout.instructionWidth + layout.operandWidth,
          width: layout.rowNumberWidth, name: 'Nummer' },
    ];
    for (let row = 1; row <= kRows; ++row) {
        for (const [column, c] of columns.entries()) {
            const cell = c.first + row - 1;
            M._zw_cell(cell);
            const input = make('input', grid, {
                id: 'ProgramCell' + cell, type: 'text', value: outputText(),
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
        writeInput(encoder.encode(text));
        M._zw_set_cell(cell);
        applyChanges();
    }

    function applyChanges() {
        const count = M._zw_change_count();
        if (count === 0)
            return;
        const changes = new Int32Array(M.HEAPU8.buffer, M._zw_changes(), 5 * count).slice();
        M._zw_clear_changes();
        for (let i = 0; i < changes.length; i += 5) {
            const [kind, a, b, c, d] = changes.subarray(i, i + 5);
            if (kind === 1)
                cellChanged(a);
            else if (kind === 2)
                registerChanged(a, b, c, d);
            else if (kind === 3)
                pointerMoved(a);
        }
    }

    // A text the cell already shows, as the machine stores it, came from the cell itself: the
    // cell keeps what was typed and where the cursor stands.
    function cellChanged(cell) {
        const input = cellOf(cell);
        writeInput(encoder.encode(input.value));
        if (!M._zw_cell_shows(cell)) {
            M._zw_cell(cell);
            input.value = outputText();
        }
    }

    // A step paints before it shows the new count, a count button shows the count first.
    function registerChanged(reg, from, to, cause) {
        const button = countButtons[reg - 1];
        const showCount = () => {
            button.textContent = String(to);
            button.setAttribute('aria-label', countButtonName(reg, to));
        };
        if (cause === Cause.CountButton)
            showCount();
        drawPicture(boxes[reg - 1], reg);
        boxes[reg - 1].setAttribute('aria-label', registerBoxName(reg, to));
        if (cause !== Cause.CountButton)
            showCount();
        if (from !== to)
            announce(registerBoxName(reg, to));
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
            describeRow(pointerRow, kPointerHere);
        } else if (M._zw_running()) {
            return;
        }
        announce('Zeiger in Zeile ' + row);
    }
    placePointer(M._zw_program_counter());
    describeRow(pointerRow, kPointerHere);

    // The parts of one command are spoken as one: a reader cuts off an announcement with the
    // next.
    const announcer = byId('announcer');
    let pending = [];
    function announce(part) {
        if (pending.length === 0)
            setTimeout(() => {
                announcer.textContent = pending.join('. ');
                pending = [];
            });
        pending.push(part);
    }

    // The failure report: modal, with the message and a period; while it is open and for a
    // grace after it the run steps no more (the machine's run control decides).
    const report = byId('report');
    const reports = [];
    function showReport() {
        M._zw_report();
        reports.push(outputText());
        if (!report.open)
            showNextReport();
    }
    function showNextReport() {
        byId('reportText').textContent = reports.shift();
        report.showModal();
        byId('reportOk').focus();
    }
    byId('reportOk').addEventListener('click', () => report.close());
    report.addEventListener('close', () => {
        M._zw_report_closed();
        if (reports.length > 0)
            showNextReport();
    });

    // A command into the machine: what changed is shown, then the report if it failed.
    function command(call) {
        const failed = call();
        applyChanges();
        if (failed)
            showReport();
    }
    // A file failure by the name of the browser's error; the machine gives its code and message.
    const failFile = (error) => command(() => {
        writeInput(encoder.encode(error.name));
        return M._zw_fail_file();
    });

    // The run timer: the machine's first interval until the speed bar first changes, then the
    // bar's value. Ticks keep their time from the first one and missed ones are dropped, not
    // made up.
    let interval = M._zw_first_interval();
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
        if (!report.open)
            command(() => M._zw_tick());
    }
    startTimer();

    // The speed bar: arrows and keys move by 20, the groove and Page Up/Down by 100, the wheel
    // by 20 a notch (turned away: faster), Home and End to the ends.
    const speed = { value: 100, min: 50, max: 1000, single: 20, page: 100 };
    const arrowLess = make('div', speedBar, { className: 'arrow', textContent: '◀' });
    const arrowMore = make('div', speedBar, { className: 'arrow', textContent: '▶' });
    const thumb = make('div', speedBar, { className: 'thumb' });
    const inner = 87; // the bar's width inside its frame
    const groove = inner - 2 * 11;
    const thumbWidth = Math.max(8, Math.round(groove * speed.page /
                                              (speed.max - speed.min + speed.page)));
    arrowMore.style.left = inner - 11 + 'px';
    thumb.style.width = thumbWidth + 'px';
    const thumbLeft = () =>
        11 + Math.round((speed.value - speed.min) / (speed.max - speed.min) * (groove - thumbWidth));
    function showSpeed() {
        thumb.style.left = thumbLeft() + 'px';
        speedBar.setAttribute('aria-valuenow', String(speed.value));
        // What the machine does: until the bar first moves, its first interval.
        speedBar.setAttribute('aria-description', interval + ' Millisekunden je Schritt');
    }
    function setSpeed(value) {
        value = Math.min(speed.max, Math.max(speed.min, Math.round(value)));
        if (value === speed.value)
            return;
        speed.value = value;
        // A new interval restarts the timer, so an unchanged one is left alone.
        if (interval !== speed.value) {
            interval = speed.value;
            startTimer();
        }
        showSpeed();
    }
    showSpeed();

    speedBar.addEventListener('keydown', (e) => {
        const moves = {
            ArrowLeft: -speed.single, ArrowUp: -speed.single,
            ArrowRight: speed.single, ArrowDown: speed.single,
            PageUp: -speed.page, PageDown: speed.page,
        };
        if (e.key in moves)
            setSpeed(speed.value + moves[e.key]);
        else if (e.key === 'Home')
            setSpeed(speed.min);
        else if (e.key === 'End')
            setSpeed(speed.max);
        else
            return;
        e.preventDefault();
    });
    let wheelTurned = 0;
    speedBar.addEventListener('wheel', (e) => {
        e.preventDefault();
        // Eighths of a degree, 120 a notch, positive turned away from the user.
        wheelTurned += e.wheelDeltaY || e.wheelDeltaX ||
            -(e.deltaY || e.deltaX) * (e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 120 : 1.2);
        for (; wheelTurned >= 120; wheelTurned -= 120)
            setSpeed(speed.value - speed.single);
        for (; wheelTurned <= -120; wheelTurned += 120)
            setSpeed(speed.value + speed.single);
    }, { passive: false });
    // Held arrows and a held groove repeat, as a scroll bar does.
    let repeat = 0;
    const stopRepeat = () => {
        clearTimeout(repeat);
        repeat = 0;
    };
    function holdRepeating(action) {
        if (action() === false)
            return;
        const again = (delay) => {
            repeat = setTimeout(() => {
                if (action() !== false)
                    again(50);
            }, delay);
        };
        again(500);
    }
    let dragFrom = null; // where the thumb was taken, relative to its left edge
    speedBar.addEventListener('pointerdown', (e) => {
        if (e.button !== 0)
            return;
        e.preventDefault();
        speedBar.focus();
        speedBar.setPointerCapture(e.pointerId);
        const x = e.clientX - speedBar.getBoundingClientRect().left - 1;
        if (e.target === arrowLess) {
            holdRepeating(() => setSpeed(speed.value - speed.single));
        } else if (e.target === arrowMore) {
            holdRepeating(() => setSpeed(speed.value + speed.single));
        } else if (e.target === thumb) {
            dragFrom = x - thumbLeft();
        } else {
            // The groove pages toward the pointer until the thumb reaches it.
            const direction = x < thumbLeft() ? -1 : 1;
            holdRepeating(() => {
                const left = thumbLeft();
                if (x >= left && x < left + thumbWidth)
                    return false;
                setSpeed(speed.value + direction * speed.page);
                return true;
            });
        }
    });
    speedBar.addEventListener('pointermove', (e) => {
        if (dragFrom === null)
            return;
        const x = e.clientX - speedBar.getBoundingClientRect().left - 1 - dragFrom;
        setSpeed(speed.min + (x - 11) / (groove - thumbWidth) * (speed.max - speed.min));
    });
    const release = () => {
        dragFrom = null;
        stopRepeat();
    };
    speedBar.addEventListener('pointerup', release);
    speedBar.addEventListener('pointercancel', release);
    speedBar.addEventListener('lostpointercapture', release);

    // The opcode menu: on the instruction cells only, by the right button, the context-menu
    // key, Shift+F10 or a long press on a touch screen.
    const menu = byId('opcodeMenu');
    const menuItems = kOpcodes.map((word) => {
        const item = make('div', menu, { textContent: word, tabIndex: -1 }, { role: 'menuitem' });
        item.id = 'Opcode' + word[0].toUpperCase() + word.slice(1);
        item.addEventListener('click', () => chooseOpcode(word));
        return item;
    });
    let menuCell = null;
    function openMenu(cell, x, y) {
        menuCell = cell;
        menu.hidden = false;
        const size = menu.getBoundingClientRect();
        menu.style.left = Math.max(0, Math.min(x, window.innerWidth - size.width)) + 'px';
        menu.style.top = Math.max(0, Math.min(y, window.innerHeight - size.height)) + 'px';
        menuItems[0].focus();
    }
    function closeMenu(refocus) {
        if (menu.hidden)
            return;
        menu.hidden = true;
        if (refocus && menuCell)
            menuCell.focus();
    }
    function chooseOpcode(word) {
        const cell = menuCell;
        closeMenu(true);
        if (cell) {
            cell.value = word;
            setCell(cells.indexOf(cell) + 1, word);
        }
    }
    menu.addEventListener('keydown', (e) => {
        const at = menuItems.indexOf(document.activeElement);
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            // Up from the first item, or from none, goes to the last.
            const down = e.key === 'ArrowDown';
            const next = at < 0 ? (down ? 0 : menuItems.length - 1)
                : (at + (down ? 1 : menuItems.length - 1)) % menuItems.length;
            menuItems[next].focus();
        } else if (e.key === 'Home' || e.key === 'End') {
            menuItems[e.key === 'Home' ? 0 : menuItems.length - 1].focus();
        } else if ((e.key === 'Enter' || e.key === ' ') && at >= 0) {
            chooseOpcode(kOpcodes[at]);
        } else if (e.key === 'Escape' || e.key === 'Tab') {
            closeMenu(true);
        } else {
            const item = kOpcodes.findIndex((word) => word[0] === e.key.toLowerCase());
            if (item < 0)
                return;
            chooseOpcode(kOpcodes[item]);
        }
        e.preventDefault();
    });
    document.addEventListener('pointerdown', (e) => {
        if (!menu.hidden && !menu.contains(e.target))
            closeMenu(false);
    }, true);
    let pressTimer = 0;
    let pressAt = null;
    const cancelPress = () => {
        clearTimeout(pressTimer);
        pressTimer = 0;
    };
    for (let row = 1; row <= kRows; ++row) {
        const cell = cellOf(row);
        cell.addEventListener('contextmenu', (e) => {
            e.preventDefault();
            const r = cell.getBoundingClientRect();
            // A menu asked for by a key opens at the cell.
            const byKey = e.clientX === 0 && e.clientY === 0;
            openMenu(cell, byKey ? r.left : e.clientX, byKey ? r.bottom : e.clientY);
        });
        cell.addEventListener('keydown', (e) => {
            if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
                e.preventDefault();
                const r = cell.getBoundingClientRect();
                openMenu(cell, r.left, r.bottom);
            }
        });
        cell.addEventListener('pointerdown', (e) => {
            if (e.pointerType !== 'touch')
                return;
            pressAt = { x: e.clientX, y: e.clientY };
            cancelPress();
            pressTimer = setTimeout(() => {
                pressTimer = 0;
                openMenu(cell, pressAt.x, pressAt.y);
            }, 500);
        });
        cell.addEventListener('pointermove', (e) => {
            if (pressTimer && Math.hypot(e.clientX - pressAt.x, e.clientY - pressAt.y) > 10)
                cancelPress();
        });
        cell.addEventListener('pointerup', cancelPress);
        cell.addEventListener('pointercancel', cancelPress);
    }

    // Files. Loading reads as much as the program's lines need, as the window does, so a huge
    // file costs no more than its first lines; the machine decodes the bytes.
    let fileName = 'programm.zdl';
    const kLines = 3 * kRows;
    async function programBytes(file) {
        const chunk = 1 << 20;
        const parts = [];
        let lineEnds = 0;
        for (let offset = 0; offset < file.size && lineEnds < kLines;) {
            const bytes = new Uint8Array(await file.slice(offset, offset + chunk).arrayBuffer());
            if (bytes.length === 0)
                break;
            offset += bytes.length;
            const end = bytes.indexOf(26); // Ctrl-Z ends the file
            parts.push(end >= 0 ? bytes.subarray(0, end + 1) : bytes);
            if (end >= 0)
                break;
            for (let at = bytes.indexOf(13); at >= 0 && lineEnds < kLines;
                 at = bytes.indexOf(13, at + 1))
                ++lineEnds;
        }
        const all = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
        let at = 0;
        for (const part of parts) {
            all.set(part, at);
            at += part.length;
        }
        return all;
    }
    async function loadFile(file) {
        let bytes;
        try {
            bytes = await programBytes(file);
        } catch (e) {
            failFile(e);
            return;
        }
        writeInput(bytes);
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
    let dragDepth = 0;
    document.addEventListener('dragenter', (e) => {
        if (e.dataTransfer && [...e.dataTransfer.types].includes('Files')) {
            ++dragDepth;
            document.body.classList.add('dragging');
        }
    });
    document.addEventListener('dragleave', () => {
        if (dragDepth > 0 && --dragDepth === 0)
            document.body.classList.remove('dragging');
    });
    // A file dropped anywhere is loaded; the browser would otherwise leave the page for it.
    document.addEventListener('dragover', (e) => {
        if (e.dataTransfer && [...e.dataTransfer.types].includes('Files'))
            e.preventDefault();
    });
    document.addEventListener('drop', (e) => {
        dragDepth = 0;
        document.body.classList.remove('dragging');
        if (!e.dataTransfer || e.dataTransfer.files.length === 0)
            return;
        e.preventDefault();
        loadFile(e.dataTransfer.files[0]);
    });

    // Saving offers the system's save dialog where the browser has one and downloads the file
    // elsewhere, as in a learning platform's frame, which may not open the dialog.
    function download(bytes) {
        const link = make('a', document.body, {
            href: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })),
            download: fileName,
        });
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }
    const programFileBytes = () => {
        M._zw_encode();
        return outputBytes();
    };
    async function save() {
        if (typeof window.showSaveFilePicker !== 'function') {
            download(programFileBytes());
            return;
        }
        let handle;
        try {
            handle = await window.showSaveFilePicker({
                suggestedName: fileName,
                types: [{ description: 'Zindel', accept: { 'application/octet-stream': ['.zdl'] } }],
            });
        } catch (e) {
            if (e.name !== 'AbortError')
                download(programFileBytes());
            return;
        }
        try {
            const writer = await handle.createWritable();
            await writer.write(programFileBytes());
            await writer.close();
            fileName = handle.name;
        } catch (e) {
            failFile(e);
        }
    }

    document.documentElement.dataset.ready = 'true';
    performance.mark('zindel-ready');
});
