// What browser-tests/run hands the tests, and the one way they run a program.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

export const env = (name, fallback) => {
    const value = process.env[name] ?? fallback;
    if (value === undefined)
        throw new Error(`${name} is not set: run the browser tests through ctest (browser-tests/run)`);
    return value;
};
export const buildProgram = env('VELMORA_BUILD_PROGRAM');
export const sourceDir = env('VELMORA_SOURCE_DIR');
export const chromiumProgram = env('VELMORA_CHROMIUM', '/usr/bin/chromium');
export const screenshotDir = env('VELMORA_SCREENSHOTS');
export const nodeModules = env('VELMORA_NODE_MODULES');

// Runs a program without blocking this process, whose stand-in server it may be talking to.
export async function run(program, args, cwd) {
    try {
        return (await promisify(execFile)(program, args, { cwd, encoding: 'utf8' })).stdout;
    } catch (e) {
        throw new Error(`${program} ${args.join(' ')} failed (${e.code}):\n${e.stdout}${e.stderr}`);
    }
}
