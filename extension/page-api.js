// window.ovrelSign in the page's own world: the four methods of the Ovrel Sign plugin, each
// returning a Promise of exactly the plugin's answer text. Calls travel through the extension's
// content script; a non-text argument (a hole too) answers "6" at once, as the plugin does.
(() => {
  if (window.ovrelSign) return;
  const pending = new Map();
  let nextId = 1;

  window.addEventListener("message", (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.ovrelSign !== "answer") return;
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (typeof message.answer === "string") call.resolve(message.answer);
    else call.reject(new Error(message.error || "Ovrel Sign is not available"));
  });

  function call(method, args) {
    for (let i = 0; i < args.length; i++) {
      if (!(i in args) || typeof args[i] !== "string") return Promise.resolve("6");
    }
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      window.postMessage({ ovrelSign: "request", id, method, args }, window.location.origin);
    });
  }

  Object.defineProperty(window, "ovrelSign", {
    value: Object.freeze({
      getVersion: () => call("getVersion", []),
      getCertificate: () => call("getCertificate", []),
      signApproval: (certificate, documentHex) => call("signApproval", [certificate, documentHex]),
      signReceipt: (certificate, documentHex) => call("signReceipt", [certificate, documentHex]),
    }),
  });
  window.dispatchEvent(new Event("ovrelsign-ready"));
})();
