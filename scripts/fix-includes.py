#!/usr/bin/env python3
"""Rewrites quoted includes without a folder ("x.h") to their path from the
source root ("core/x.h"): the file beside the includer first, else the one
file of that name in the tree. Prints what it cannot resolve."""
import os, re, sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
DIRS = ['core', 'cli', 'connect', 'shell', 'monitor', 'tree', 'viewkit', 'dialogs', 'config',
        'script', 'settings', 'demoserver', 'resources', 'bench', 'fuzz', 'tests']
INC = re.compile(r'^(\s*#\s*include\s+)"([^/"]+)"', re.M)

by_name = {}
for d in DIRS:
    for base, _, files in os.walk(os.path.join(ROOT, d)):
        if '/tests/data' in base:
            continue
        for f in files:
            by_name.setdefault(f, []).append(os.path.relpath(os.path.join(base, f), ROOT))

changed = 0
for d in DIRS:
    for base, _, files in os.walk(os.path.join(ROOT, d)):
        for f in files:
            if not f.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(base, f)
            text = open(path).read()
            def repl(m):
                name = m.group(2)
                here = os.path.relpath(os.path.join(base, name), ROOT)
                if os.path.exists(os.path.join(ROOT, here)):
                    return m.group(1) + '"' + here + '"'
                cands = by_name.get(name, [])
                if len(cands) == 1:
                    return m.group(1) + '"' + cands[0] + '"'
                print(f'unresolved: {os.path.relpath(path, ROOT)}: {name} {cands}', file=sys.stderr)
                return m.group(0)
            new = INC.sub(repl, text)
            if new != text:
                open(path, 'w').write(new)
                changed += 1
print(f'fix-includes: {changed} files rewritten')
