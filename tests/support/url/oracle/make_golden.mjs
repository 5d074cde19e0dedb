// Runs every case of cases.json through Node's URL class and writes what it
// gives to golden.json, which the C++ tests compare against.
//
//   node make_golden.mjs [cases.json] [golden.json]
//
// A case is {"input", "base"?} to parse, optionally followed by a setter:
// "setter" is "pathname", "search" or "protocol" with its "value". For
// "search", the value is the query without '?' (null removes it), matching
// Url::set_query. "error" and "differs" are carried over for the C++ side.
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const casesPath = process.argv[2] ?? join(here, "cases.json");
const goldenPath = process.argv[3] ?? join(here, "golden.json");

function applySetter(url, setter, value) {
  switch (setter) {
    case "pathname":
      url.pathname = value;
      return;
    case "search":
      url.search = value === null ? "" : "?" + value;
      return;
    case "protocol":
      url.protocol = value;
      return;
    default:
      throw new Error(`unknown setter ${setter}`);
  }
}

function nodeResult(row) {
  let url;
  try {
    url = row.base === undefined ? new URL(row.input) : new URL(row.input, row.base);
  } catch {
    return { failure: true };
  }
  if (row.setter !== undefined) applySetter(url, row.setter, row.value);
  return {
    href: url.href,
    protocol: url.protocol,
    username: url.username,
    password: url.password,
    hostname: url.hostname,
    port: url.port,
    pathname: url.pathname,
    search: url.search,
    hash: url.hash,
    origin: url.origin,
  };
}

const cases = JSON.parse(readFileSync(casesPath, "utf8"));
const golden = cases.map((row) => ({ ...row, node: nodeResult(row) }));
writeFileSync(goldenPath, JSON.stringify(golden, null, 2) + "\n");
