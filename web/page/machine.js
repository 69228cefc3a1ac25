// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's WebAssembly module and the bytes that pass between it and the page. What both
// editions know, the layout, the pointer's figures, the help text and what a screen reader
// hears, the page asks the machine for; it keeps no copy of its own.

// A module's WebAssembly, from the base64 that the page carries in the element machineCode
// (gzipped where the element says so), handed to the module's factory.
async function loadModule(factory) {
    const code = document.getElementById('machineCode');
    const text = code.textContent.trim();
    let bytes;
    if (Uint8Array.fromBase64) {
        bytes = Uint8Array.fromBase64(text);
    } else {
        const binary = atob(text);
        bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
    }
    if (code.dataset.gzip !== undefined) {
        const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        bytes = new Uint8Array(await new Response(unpacked).arrayBuffer());
    }
    const module = await factory({ wasmBinary: bytes });
    // Kept for workers, which make modules of their own from the same bytes.
    module.wasmBytes = bytes;
    return module;
}

// Bytes and texts to and from a bridge's module: the input it reads, the output it writes.
// prefix names the bridge's functions: zw for the machine, zc for the checker.
function machineIo(M, prefix = 'zw') {
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();
    const io = {
        writeInput(bytes) {
            const at = M[`_${prefix}_input`](bytes.length);
            M.HEAPU8.set(bytes, at);
        },
        writeText: (text) => io.writeInput(encoder.encode(text)),
        outputBytes() {
            const at = M[`_${prefix}_output`]();
            return M.HEAPU8.slice(at, at + M[`_${prefix}_output_size`]());
        },
        outputText: () => decoder.decode(io.outputBytes()),
        // A call that leaves its answer in the output, as text.
        say(call, ...args) {
            call(...args);
            return io.outputText();
        },
    };
    return io;
}
