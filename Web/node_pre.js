// Runs before the node program (Web/CMakeLists.txt, --pre-js): the program sees the process's
// environment (QUORVANE_* settings and all) instead of emscripten's made-up one, and finds its
// fonts in the fonts/ folder beside its own folder (build/web/fonts for build/web/node).
Module["quorvaneFontFolder"] = require("path").join(__dirname, "..", "fonts");
Module["preRun"] = (Module["preRun"] || []).concat(function () {
    // A program that reads no environment has no ENV (emscripten leaves it out).
    if (typeof ENV == "undefined") {
        return;
    }
    // emscripten's defaults for these would otherwise show through where the process has none.
    for (var name of ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_"]) {
        ENV[name] = undefined;
    }
    for (var key of Object.keys(process.env)) {
        ENV[key] = process.env[key];
    }
});
