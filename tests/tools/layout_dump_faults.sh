#!/bin/sh
# layout-dump over the broken layouts of tests/fixtures/layouts: status 1 and each fault
# named. Arguments: the program, the fixture folder.
out=$("$1" "$2" 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 1 ]; then
    echo "expected status 1, got $status"
    exit 1
fi
for expected in \
    '== SavlenUI_broken.ExportJson' \
    'PROBLEM: the file does not load' \
    'PROBLEM: .*missing.png could not be loaded' \
    'PROBLEM: .*class "Gadget" makes no widget' \
    'PROBLEM: the name "Image_a" is used more than once' \
    '^2 layouts, 2 with problems$'; do
    if ! printf '%s\n' "$out" | grep -q -- "$expected"; then
        echo "missing from the report: $expected"
        exit 1
    fi
done
