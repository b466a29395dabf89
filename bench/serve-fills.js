// What the peers' serve.js share, for bench_startup: each line N on standard input asks for N
// fills, one after another, and is answered with one line, the milliseconds per fill.
'use strict';
const readline = require('readline');

module.exports = (fill) => {
  const lines = readline.createInterface({ input: process.stdin });
  (async () => {
    for await (const line of lines) {
      const count = Number(line);
      const start = process.hrtime.bigint();
      for (let i = 0; i < count; ++i) await fill();
      console.log(Number(process.hrtime.bigint() - start) / 1e6 / count);
    }
  })();
};
