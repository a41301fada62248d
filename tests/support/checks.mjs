// Named checks for the tests that drive real programs from node: each says ok or FAIL with
// its reason, and the run ends with the counts in the line test runners read.
export const SKIPPED = Symbol("skipped");

const counts = { passed: 0, failed: 0, skipped: 0 };

// Runs `step`; a step that returns SKIPPED could not run here and says so.
export async function check(description, step) {
  try {
    if (await step() === SKIPPED) {
      counts.skipped++;
      console.log(`skipped: ${description}`);
      return;
    }
    counts.passed++;
    console.log(`ok: ${description}`);
  } catch (error) {
    counts.failed++;
    console.log(`FAIL: ${description}: ${error.message}`);
  }
}

export function expect(actual, expected, what) {
  if (actual !== expected) {
    throw new Error(`${what}: ${JSON.stringify(actual)?.slice(0, 200)}, expected ${JSON.stringify(expected)}`);
  }
}

export const allPassed = () => counts.failed === 0;

// "N passed, N failed, N skipped", and the exit status to end with.
export function summary() {
  console.log(`${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`);
  return allPassed() ? 0 : 1;
}
