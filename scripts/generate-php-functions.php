<?php
// Writes the descriptions of PHP's built-in functions, as the console's
// script editor lists and completes them, from this php-cli's reflection.
//
//   php scripts/generate-php-functions.php > resources/php_functions.json
//
// Describes the extensions this php-cli loads (Debian's php-cli: the common
// set), less those that only a command-line process has. Each description:
// {"FunctionName", "Parameters": [{"Description", "Type_", "Enumeration",
// "Optional", "Default"?}], "Result": {"Description": "Result", ...}}.
// Type codes: 0 boolean, 1 integer, 2 float, 3 string, 4 variant, 5 array.

const TYPE_CODES = [
    'bool' => 0, 'true' => 0, 'false' => 0,
    'int' => 1,
    'float' => 2,
    'string' => 3,
    'array' => 5, 'iterable' => 5,
];

// A union with false or null (string|false, ?int) is described by its other
// member; anything else without one scalar type is a variant.
function typeCode(?ReflectionType $type): int
{
    if ($type === null) {
        return 4;
    }
    $names = [];
    if ($type instanceof ReflectionNamedType) {
        $names = [$type->getName()];
    } elseif ($type instanceof ReflectionUnionType) {
        foreach ($type->getTypes() as $t) {
            $names[] = $t instanceof ReflectionNamedType ? $t->getName() : 'mixed';
        }
    } else {
        return 4;
    }
    $rest = array_values(array_diff($names, ['null', 'false']));
    if (count($rest) === 0) {
        $rest = $names; // bool-ish: false alone, or false|null
    }
    if (count($rest) !== 1) {
        return 4;
    }
    return TYPE_CODES[strtolower($rest[0])] ?? 4;
}

function defaultText(ReflectionParameter $p): ?string
{
    if (!$p->isDefaultValueAvailable()) {
        return null;
    }
    try {
        if ($p->isDefaultValueConstant()) {
            return $p->getDefaultValueConstantName();
        }
        $text = var_export($p->getDefaultValue(), true);
        return $text === 'NULL' ? 'null' : $text;
    } catch (ReflectionException $e) {
        return null;
    }
}

// Console-only extensions: a script run by the server has none of these.
const SKIPPED_EXTENSIONS = ['readline', 'pcntl', 'FFI', 'Zend OPcache'];

$names = get_defined_functions()['internal'];
sort($names, SORT_STRING);
$out = [];
foreach ($names as $name) {
    $f = new ReflectionFunction($name);
    if ($f->isDeprecated() || in_array($f->getExtensionName(), SKIPPED_EXTENSIONS, true)) {
        continue;
    }
    $params = [];
    foreach ($f->getParameters() as $p) {
        $entry = [
            'Description' => $p->getName(),
            'Type_' => typeCode($p->getType()),
            'Enumeration' => [],
            'Optional' => $p->isOptional(),
        ];
        if ($p->isOptional()) {
            $default = defaultText($p);
            $entry['Default'] = $default ?? '';
        }
        $params[] = $entry;
    }
    $result = typeCode($f->getReturnType() ?? ($f->hasTentativeReturnType() ? $f->getTentativeReturnType() : null));
    $out[] = [
        'FunctionName' => $f->getName(),
        'Parameters' => $params,
        'Result' => ['Description' => 'Result', 'Type_' => $result, 'Enumeration' => []],
    ];
}

// One description per line keeps the committed file readable in diffs.
echo "[\n";
$last = count($out) - 1;
foreach ($out as $i => $d) {
    echo json_encode($d, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE), $i < $last ? ",\n" : "\n";
}
echo "]\n";
