// The page's one way into the program: run(commandLine, files) lays the files
// out in a fresh, empty folder, runs the command line there exactly as the
// program's entry would, and hands back what it printed and left behind.
// Bytes travel as strings of one character per byte (code points 0 to 255).

window.lystrelReady = new Promise(function (resolve, reject) {
  Module.onRuntimeInitialized = function () {
    resolve({ run: lystrelRun });
  };
  Module.onAbort = reject;
});

var lystrelRuns = 0;

function lystrelByteString(bytes) {
  // In slices: one call with millions of arguments overflows the stack.
  var text = '';
  for (var at = 0; at < bytes.length; at += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  return text;
}

function lystrelPrinted(stream) {
  var at = _LystrelPrinted(stream);
  return lystrelByteString(HEAPU8.subarray(at, at + _LystrelPrintedSize(stream)));
}

// Names may hold folders ("games/a.amos"); each is made as needed.
function lystrelPlaceFile(folder, name, bytes) {
  var parts = name.split('/');
  var path = folder;
  for (var i = 0; i < parts.length - 1; i++) {
    path += '/' + parts[i];
    if (!FS.analyzePath(path).exists)
      FS.mkdir(path);
  }
  FS.writeFile(folder + '/' + name, bytes);
}

// What lies under folder: its files by name relative to it, and its folders,
// the deepest first.
function lystrelTree(folder) {
  var tree = { files: [], folders: [] };
  (function walk(relative) {
    FS.readdir(folder + relative).forEach(function (entry) {
      if (entry === '.' || entry === '..')
        return;
      var name = relative + '/' + entry;
      if (FS.isDir(FS.stat(folder + name).mode)) {
        walk(name);
        tree.folders.push(name);
      } else {
        tree.files.push(name);
      }
    });
  })('');
  return tree;
}

function lystrelRemove(folder) {
  var tree = lystrelTree(folder);
  tree.files.forEach(function (name) { FS.unlink(folder + name); });
  tree.folders.forEach(function (name) { FS.rmdir(folder + name); });
  FS.rmdir(folder);
}

function lystrelRun(commandLine, files) {
  var folder = '/run' + ++lystrelRuns;
  FS.mkdir(folder);
  try {
    Object.keys(files || {}).forEach(function (name) {
      lystrelPlaceFile(folder, name, files[name]);
    });
    FS.chdir(folder);
    // Names reach the file system as UTF-8, as on a Linux machine.
    var line = new TextEncoder().encode(commandLine);
    var at = _malloc(line.length + 1);
    HEAPU8.set(line, at);
    var status;
    try {
      status = _LystrelRun(at, line.length);
    } finally {
      _free(at);
    }
    return {
      status: status,
      stdout: lystrelPrinted(1),
      stderr: lystrelPrinted(2),
      files: lystrelTree(folder).files.reduce(function (found, name) {
        found[name.slice(1)] = FS.readFile(folder + name);
        return found;
      }, {})
    };
  } finally {
    FS.chdir('/');
    lystrelRemove(folder);
  }
}
