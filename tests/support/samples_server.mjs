// The samples folder as a server serves it, on 127.0.0.1: the page under /page/ and the
// templates beside it under /templates/; over https when given a key and certificate.
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import path from "node:path";

const TYPES = { ".js": "text/javascript", ".xml": "application/xml", ".html": "text/html" };

// Resolves to { server, origin }.
export async function serveSamples(sourceDir, tls) {
  const samples = path.join(sourceDir, "samples");
  const respond = (request, response) => {
    const file = path.join(samples, path.normalize(new URL(request.url, "http://x").pathname));
    if (!file.startsWith(samples) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": `${TYPES[path.extname(file)] ?? "text/plain"}; charset=utf-8` });
    fs.createReadStream(file).pipe(response);
  };
  const server = tls ? https.createServer(tls, respond) : http.createServer(respond);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `${tls ? "https" : "http"}://127.0.0.1:${server.address().port}` };
}
