// SPDX-License-Identifier: GPL-3.0-or-later
// The opcode menu of the instruction cells: opened by the right button, the context-menu key,
// Shift+F10 or a long press on a touch screen; chosen by click, Enter, Space or the word's
// first letter. chosen(cell, word) hears of the choice.
function makeOpcodeMenu(menu, words, cells, chosen) {
    const items = words.map((word) => {
        const item = make('div', menu, { textContent: word, tabIndex: -1 }, { role: 'menuitem' });
        item.id = 'Opcode' + word[0].toUpperCase() + word.slice(1);
        item.addEventListener('click', () => choose(word));
        return item;
    });
    let menuCell = null;
    function open(cell, x, y) {
        menuCell = cell;
        menu.hidden = false;
        const size = menu.getBoundingClientRect();
        menu.style.left = Math.max(0, Math.min(x, window.innerWidth - size.width)) + 'px';
        menu.style.top = Math.max(0, Math.min(y, window.innerHeight - size.height)) + 'px';
        items[0].focus();
    }
    function close(refocus) {
        if (menu.hidden)
            return;
        menu.hidden = true;
        if (refocus && menuCell)
            menuCell.focus();
    }
    function choose(word) {
        const cell = menuCell;
        close(true);
        if (cell)
            chosen(cell, word);
    }
    menu.addEventListener('keydown', (e) => {
        const at = items.indexOf(document.activeElement);
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            // Up from the first item, or from none, goes to the last.
            const down = e.key === 'ArrowDown';
            const next = at < 0 ? (down ? 0 : items.length - 1)
                : (at + (down ? 1 : items.length - 1)) % items.length;
            items[next].focus();
        } else if (e.key === 'Home' || e.key === 'End') {
            items[e.key === 'Home' ? 0 : items.length - 1].focus();
        } else if ((e.key === 'Enter' || e.key === ' ') && at >= 0) {
            choose(words[at]);
        } else if (e.key === 'Escape' || e.key === 'Tab') {
            close(true);
        } else {
            const item = words.findIndex((word) => word[0] === e.key.toLowerCase());
            if (item < 0)
                return;
            choose(words[item]);
        }
        e.preventDefault();
    });
    document.addEventListener('pointerdown', (e) => {
        if (!menu.hidden && !menu.contains(e.target))
            close(false);
    }, true);

    let pressTimer = 0;
    let pressAt = null;
    const cancelPress = () => {
        clearTimeout(pressTimer);
        pressTimer = 0;
    };
    for (const cell of cells) {
        cell.addEventListener('contextmenu', (e) => {
            e.preventDefault();
            const r = cell.getBoundingClientRect();
            // A menu asked for by a key opens at the cell.
            const byKey = e.clientX === 0 && e.clientY === 0;
            open(cell, byKey ? r.left : e.clientX, byKey ? r.bottom : e.clientY);
        });
        cell.addEventListener('keydown', (e) => {
            if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
                e.preventDefault();
                const r = cell.getBoundingClientRect();
                open(cell, r.left, r.bottom);
            }
        });
        cell.addEventListener('pointerdown', (e) => {
            if (e.pointerType !== 'touch')
                return;
            pressAt = { x: e.clientX, y: e.clientY };
            cancelPress();
            pressTimer = setTimeout(() => {
                pressTimer = 0;
                open(cell, pressAt.x, pressAt.y);
            }, 500);
        });
        cell.addEventListener('pointermove', (e) => {
            if (pressTimer && Math.hypot(e.clientX - pressAt.x, e.clientY - pressAt.y) > 10)
                cancelPress();
        });
        cell.addEventListener('pointerup', cancelPress);
        cell.addEventListener('pointercancel', cancelPress);
    }
}
