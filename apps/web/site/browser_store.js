// Saved progress in the browser's persistent storage (IndexedDB), for the game's preference store.
// The game reads a copy held here, loaded before it starts. Each write is an IndexedDB transaction
// of its own; a raise (how a win writes "LevelPassed") reads the stored value inside that
// transaction and writes only a higher one, so two tabs of the game, each with its own copy, never
// lower what the other saved: IndexedDB runs one origin's read-write transactions on a store one at
// a time. Other tabs hear of each landed write and update their copies.
var barrageStore = (function () {
  var DB = "barrage", STORE = "prefs";
  var db = null, values = {}, queue = [], inFlight = false, failure = "", retryTimer = 0;
  var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("barrage-prefs") : null;

  // A lowered value (a best time) only gets better by going down; 0 or less is none yet.
  function better(stored, value) { return stored <= 0 || value < stored ? value : stored; }

  function apply(w, into) {
    if (w.op === "clear") { for (var k in into) delete into[k]; }
    else if (w.op === "raise") { into[w.key] = Math.max(into[w.key] | 0, w.value); }
    else if (w.op === "lower") { into[w.key] = better(into[w.key] | 0, w.value); }
    else { into[w.key] = w.value; }
  }

  function flush() {
    if (inFlight || !queue.length) return;
    if (!db) { failure = "unwritable"; return; }
    var batch = queue.slice();
    var tx;
    try {
      tx = db.transaction(STORE, "readwrite", { durability: "strict" });
    } catch (e) {
      failed(e);
      return;
    }
    inFlight = true;
    var os = tx.objectStore(STORE);
    batch.forEach(function (w) {
      if (w.op === "clear") os.clear();
      else if (w.op === "set") os.put(w.value, w.key);
      else {
        var read = os.get(w.key);
        read.onsuccess = function () {
          var stored = read.result | 0;
          var kept = w.op === "lower" ? better(stored, w.value) : Math.max(stored, w.value);
          if (kept !== stored || read.result === undefined) os.put(kept, w.key);
          // Another tab got further.
          else values[w.key] = w.op === "lower" ? better(values[w.key] | 0, stored) : Math.max(values[w.key] | 0, stored);
        };
      }
    });
    tx.oncomplete = function () {
      inFlight = false;
      failure = "";
      queue.splice(0, batch.length);
      if (channel) channel.postMessage(batch);
      flush();
    };
    tx.onabort = tx.onerror = function () { inFlight = false; failed(tx.error); };
  }

  function failed(error) {
    failure = error && error.name === "QuotaExceededError" ? "full" : "unwritable";
    if (!retryTimer) retryTimer = setTimeout(function () { retryTimer = 0; flush(); }, 1000);
  }

  if (channel) {
    channel.onmessage = function (event) { event.data.forEach(function (w) { apply(w, values); }); };
  }

  return {
    // Before the game starts: every stored value into the copy. With no storage (a private window
    // that refuses it) the game starts empty and each write says it could not be saved.
    load: function (done) {
      var request;
      try {
        request = indexedDB.open(DB, 1);
      } catch (e) {
        failure = "unwritable";
        done();
        return;
      }
      request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
      request.onerror = function () { failure = "unwritable"; done(); };
      request.onsuccess = function () {
        db = request.result;
        var tx = db.transaction(STORE, "readonly"), os = tx.objectStore(STORE);
        var keys = os.getAllKeys(), all = os.getAll();
        tx.oncomplete = function () {
          keys.result.forEach(function (k, i) { values[k] = all.result[i] | 0; });
          done();
        };
        tx.onerror = function () { failure = "unwritable"; done(); };
      };
    },
    get: function (key) { return values[key] | 0; },
    all: function () { return JSON.stringify(values); },
    // False while earlier writes wait after a failure: the game keeps this one and asks again.
    write: function (op, key, value) {
      if (failure) { flush(); return false; }
      var w = { op: op, key: key, value: value | 0 };
      apply(w, values);
      queue.push(w);
      flush();
      return true;
    },
    // Several writes as one: they go into one transaction, so they land together or not at all.
    writeAll: function (list) {
      if (failure) { flush(); return false; }
      list.forEach(function (w) {
        w = { op: w.op, key: w.key, value: w.value | 0 };
        apply(w, values);
        queue.push(w);
      });
      flush();
      return true;
    },
    failure: function () { return failure; },
    // Written and landed: nothing waits (for tests and for page hide).
    settled: function () { return !queue.length && !inFlight; },
  };
})();

Module["preRun"] = (Module["preRun"] || []).concat(function () {
  addRunDependency("barrage-store");
  barrageStore.load(function () { removeRunDependency("barrage-store"); });
});
