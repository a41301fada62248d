// One Promise API for a signing page, whichever component the browser has: the NPAPI plugin
// (browsers built on QtWebKit) or the Ovrel Sign extension (current Chromium and Firefox).
// ovrelSignPage.connect() resolves to an object with getVersion, getCertificate, signApproval
// and signReceipt, each returning a Promise of the plugin's answer text, or to null when
// neither is installed.
(function () {
  var METHODS = ["getVersion", "getCertificate", "signApproval", "signReceipt"];

  // The plugin answers synchronously; its answer is handed on as a Promise all the same.
  function pluginApi(embed) {
    var api = { kind: "plugin" };
    METHODS.forEach(function (method) {
      api[method] = function () {
        var args = arguments;
        return new Promise(function (resolve) { resolve(embed[method].apply(embed, args)); });
      };
    });
    return api;
  }

  function extensionApi() {
    var api = { kind: "extension" };
    METHODS.forEach(function (method) {
      api[method] = function () { return window.ovrelSign[method].apply(window.ovrelSign, arguments); };
    });
    return api;
  }

  function connect(waitMilliseconds) {
    var embed = document.getElementById("signer");
    if (embed && typeof embed.getVersion === "function") return Promise.resolve(pluginApi(embed));
    if (window.ovrelSign) return Promise.resolve(extensionApi());
    return new Promise(function (resolve) {
      function settle() { resolve(window.ovrelSign ? extensionApi() : null); }
      window.addEventListener("ovrelsign-ready", settle);
      setTimeout(settle, waitMilliseconds || 2000);
    });
  }

  window.ovrelSignPage = { connect: connect };
})();
