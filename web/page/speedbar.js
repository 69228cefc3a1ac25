// SPDX-License-Identifier: GPL-3.0-or-later
// The speed bar: a horizontal scroll bar of the window's size, with two arrows and a thumb in a
// groove. Arrows and keys move by single, the groove and Page Up/Down by page, the wheel by
// single a notch (turned away: smaller), Home and End to the ends; a held arrow or groove
// repeats. changed(value) hears of every new value.
function makeSpeedBar(bar, range, changed) {
    const { min, max, single, page } = range;
    let value = range.value;
    const arrowLess = make('div', bar, { className: 'arrow', textContent: '◀' });
    const arrowMore = make('div', bar, { className: 'arrow', textContent: '▶' });
    const thumb = make('div', bar, { className: 'thumb' });
    const arrow = 11;
    const inner = bar.clientWidth; // inside its frame
    const groove = inner - 2 * arrow;
    const thumbWidth = Math.max(8, Math.round(groove * page / (max - min + page)));
    arrowMore.style.left = inner - arrow + 'px';
    thumb.style.width = thumbWidth + 'px';
    const thumbLeft = () => arrow + Math.round((value - min) / (max - min) * (groove - thumbWidth));
    const show = () => {
        thumb.style.left = thumbLeft() + 'px';
        bar.setAttribute('aria-valuenow', String(value));
    };
    bar.setAttribute('aria-valuemin', String(min));
    bar.setAttribute('aria-valuemax', String(max));
    show();

    function set(to) {
        to = Math.min(max, Math.max(min, Math.round(to)));
        if (to === value)
            return;
        value = to;
        show();
        changed(value);
    }

    bar.addEventListener('keydown', (e) => {
        const moves = {
            ArrowLeft: -single, ArrowUp: -single, ArrowRight: single, ArrowDown: single,
            PageUp: -page, PageDown: page,
        };
        if (e.key in moves)
            set(value + moves[e.key]);
        else if (e.key === 'Home')
            set(min);
        else if (e.key === 'End')
            set(max);
        else
            return;
        e.preventDefault();
    });
    let wheelTurned = 0;
    bar.addEventListener('wheel', (e) => {
        e.preventDefault();
        // Eighths of a degree, 120 a notch, positive turned away from the user.
        wheelTurned += e.wheelDeltaY || e.wheelDeltaX ||
            -(e.deltaY || e.deltaX) * (e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 120 : 1.2);
        for (; wheelTurned >= 120; wheelTurned -= 120)
            set(value - single);
        for (; wheelTurned <= -120; wheelTurned += 120)
            set(value + single);
    }, { passive: false });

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
    bar.addEventListener('pointerdown', (e) => {
        if (e.button !== 0)
            return;
        e.preventDefault();
        bar.focus();
        bar.setPointerCapture(e.pointerId);
        const x = e.clientX - bar.getBoundingClientRect().left - 1;
        if (e.target === arrowLess) {
            holdRepeating(() => set(value - single));
        } else if (e.target === arrowMore) {
            holdRepeating(() => set(value + single));
        } else if (e.target === thumb) {
            dragFrom = x - thumbLeft();
        } else {
            // The groove pages toward the pointer until the thumb reaches it.
            const direction = x < thumbLeft() ? -1 : 1;
            holdRepeating(() => {
                const left = thumbLeft();
                if (x >= left && x < left + thumbWidth)
                    return false;
                set(value + direction * page);
                return true;
            });
        }
    });
    bar.addEventListener('pointermove', (e) => {
        if (dragFrom === null)
            return;
        const x = e.clientX - bar.getBoundingClientRect().left - 1 - dragFrom;
        set(min + (x - arrow) / (groove - thumbWidth) * (max - min));
    });
    const release = () => {
        dragFrom = null;
        stopRepeat();
    };
    bar.addEventListener('pointerup', release);
    bar.addEventListener('pointercancel', release);
    bar.addEventListener('lostpointercapture', release);
    return { value: () => value };
}
