// Reads Lighthouse's JSON reports (PAGE.RUN.json in one folder), prints
// each run's category scores and each page's median performance, and exits
// 1 unless accessibility, best practices and SEO are 100 in every run of
// every page. Performance is only reported.
//
// Usage: node lighthouse_scores.mjs REPORT_FOLDER
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const required = ["accessibility", "best-practices", "seo"];
const categories = ["performance", ...required];
const metrics = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
  "cumulative-layout-shift", "speed-index"];

const folder = process.argv[2];
const byPage = new Map();
for (const name of readdirSync(folder).filter((n) => n.endsWith(".json")).sort()) {
  const page = name.replace(/\.\d+\.json$/, "");
  const report = JSON.parse(readFileSync(join(folder, name), "utf8"));
  if (!byPage.has(page)) byPage.set(page, []);
  byPage.get(page).push(report);
}

const score = (report, category) => {
  const value = report.categories[category]?.score;
  return value === null || value === undefined ? NaN : Math.round(value * 100);
};
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const failures = [];
for (const [page, reports] of byPage) {
  console.log(`${page}: ${reports.length} runs, ${reports[0].configSettings.formFactor}, ` +
    `${reports[0].configSettings.screenEmulation.width} px, ${reports[0].configSettings.throttlingMethod} throttling`);
  reports.forEach((report, run) => {
    console.log(`  run ${run + 1}: ` + categories.map((c) => `${c} ${score(report, c)}`).join(", ") +
      " (" + metrics.map((m) => report.audits[m]?.displayValue ?? "?").join(", ") + ")");
    if (report.runtimeError) failures.push(`${page} run ${run + 1}: ${report.runtimeError.message}`);
    for (const category of required) {
      if (score(report, category) === 100) continue;
      const failed = report.categories[category].auditRefs
        .filter((ref) => ref.weight > 0 && report.audits[ref.id].score !== null &&
                         report.audits[ref.id].score < 1)
        .map((ref) => ref.id);
      failures.push(`${page} run ${run + 1}: ${category} ${score(report, category)}` +
        (failed.length ? ` (failed: ${failed.join(", ")})` : ""));
    }
  });
  console.log(`  median performance ${median(reports.map((r) => score(r, "performance")))} ` +
    `(target 95), median total blocking time ` +
    `${Math.round(median(reports.map((r) => r.audits["total-blocking-time"].numericValue)))} ms`);
}
if (byPage.size === 0) failures.push(`no Lighthouse reports in ${folder}`);
for (const failure of failures) console.log(`FAILED: ${failure}`);
console.log(`Lighthouse: accessibility, best practices and SEO ${failures.length ? "NOT all 100" : "100 on every page"}`);
process.exit(failures.length ? 1 : 0);
