// Runs lwc_page.js with the peer chart library in headless Chromium and prints the page's
// timings as one line of JSON, read back over the DevTools protocol.
//   node lwc_driver.js <chromium> <frames> <bars>
// NODE_PATH must hold lightweight-charts and chrome-remote-interface.
'use strict';
const CDP = require('chrome-remote-interface');
const { spawn } = require('child_process');
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [chromium, frames, bars] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The benchmark's bar formula, shared with chart_bench.cpp.
function benchBarSource() {
  return 'function benchBar(i){const mid=100+15*Math.sin(0.021*i)+6*Math.sin(0.077*i);' +
    'const body=3*Math.sin(1.3*i+0.5);const open=mid+body,close=mid-body;' +
    'return {open,close,high:Math.max(open,close)+1+2*Math.abs(Math.sin(2.1*i)),' +
    'low:Math.min(open,close)-1-2*Math.abs(Math.cos(1.7*i))};}';
}

// The library's standalone build (its package exports only the module builds).
function libraryPath() {
  const name = path.join('lightweight-charts', 'dist', 'lightweight-charts.standalone.production.js');
  for (const dir of (process.env.NODE_PATH || '').split(path.delimiter)) {
    if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  }
  return path.join(path.dirname(require.resolve('lightweight-charts')), path.basename(name));
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zt-chart-bench-'));
  fs.copyFileSync(libraryPath(), path.join(folder, 'lwc.js'));
  fs.writeFileSync(path.join(folder, 'bench.js'), benchBarSource() + '\n' +
    'window.addEventListener("load",()=>setTimeout(()=>{try{\n' + fs.readFileSync(path.join(__dirname, 'lwc_page.js'), 'utf8') +
    '\n}catch(e){window.benchResult={error:String(e&&e.stack||e)};}},0));\n');
  const page = path.join(folder, 'page.html');
  fs.writeFileSync(page, '<!doctype html><html><body style="margin:0"><div id="chart"></div>' +
    '<script src="lwc.js"></script><script src="bench.js"></script></body></html>');
  // The page and its scripts come from a local server on 127.0.0.1.
  const server = http.createServer((req, res) => {
    const file = path.join(folder, path.basename(new URL(req.url, 'http://x').pathname));
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': file.endsWith('.html') ? 'text/html' : 'text/javascript' });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const pagePort = server.address().port;
  const port = 9300 + Math.floor(Math.random() * 600);
  const browser = spawn(chromium, ['--headless=new', '--no-sandbox', '--disable-gpu-vsync', '--disable-frame-rate-limit',
    '--remote-debugging-address=127.0.0.1', `--remote-debugging-port=${port}`, `--user-data-dir=${path.join(folder, 'profile')}`,
    '--window-size=1920,1080', '--no-first-run', 'about:blank'], { stdio: 'ignore' });
  let client;
  try {
    for (let i = 0; i < 200 && !client; ++i) {
      try { client = await CDP({ host: '127.0.0.1', port }); } catch (e) { await sleep(100); }
    }
    if (!client) throw new Error('Chromium did not open its DevTools port');
    const { Page, Runtime, Emulation } = client;
    // The page's errors and console go to our error stream.
    Runtime.exceptionThrown((e) => process.stderr.write('page error: ' + JSON.stringify(e.exceptionDetails) + '\n'));
    Runtime.consoleAPICalled((e) => process.stderr.write('page console: ' +
      e.args.map((a) => a.value !== undefined ? String(a.value) : a.description).join(' ') + '\n'));
    await Runtime.enable();
    await Page.enable();
    await Emulation.setDeviceMetricsOverride({ width: 1920, height: 1080, deviceScaleFactor: 1, mobile: false });
    await Page.navigate({ url: `http://127.0.0.1:${pagePort}/page.html?frames=${frames}&bars=${bars}` });
    for (let waited = 0; waited < 300000; waited += 200) {
      const { result } = await Runtime.evaluate({
        expression: 'window.benchResult ? JSON.stringify(window.benchResult) : ""', returnByValue: true });
      if (result.value) {
        const parsed = JSON.parse(result.value);
        if (parsed.error) throw new Error('The page failed: ' + parsed.error);
        process.stdout.write(result.value + '\n');
        return;
      }
      await sleep(200);
    }
    throw new Error('The page gave no result');
  } finally {
    if (client) await client.close();
    // The profile folder is removed once the browser has exited and stopped writing to it.
    const exited = new Promise((resolve) => browser.once('exit', resolve));
    browser.kill();
    await Promise.race([exited, sleep(5000)]);
    server.close();
    // The browser's helper processes may still be writing: a few tries, and a leftover
    // temporary folder does not fail the run.
    for (let attempt = 0; ; ++attempt) {
      try {
        fs.rmSync(folder, { recursive: true, force: true });
        break;
      } catch (e) {
        if (attempt >= 10) {
          process.stderr.write(`could not remove ${folder}: ${e.message}\n`);
          break;
        }
        await sleep(300);
      }
    }
  }
}

main().catch((e) => { process.stderr.write(String(e && e.stack || e) + '\n'); process.exit(1); });
