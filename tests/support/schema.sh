# Shell helpers of the database script tests (sourced): root over the test
# database's socket, a database's structure and rows as comparable text.
[ -n "${SZTANGA_TESTDB_SOCKET:-}" ] || { echo "skipped: no test database (SZTANGA_TESTDB_SOCKET)"; exit 77; }
client=(--no-defaults --socket="$SZTANGA_TESTDB_SOCKET" -uroot)
root() { mariadb "${client[@]}" --default-character-set=utf8mb4 --batch --skip-column-names "$@"; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

base_tables() {
    root -e "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$1'
             AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1"
}

# Tables, views, triggers and routines, without the database's name and the
# AUTO_INCREMENT counters.
structure() {
    local db=$1 t
    {
        root -e "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA
                 WHERE SCHEMA_NAME = '$db'"
        for t in $(root -e "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$db' ORDER BY 1"); do
            root "$db" -e "SHOW CREATE TABLE \`$t\`"
        done
        root -e "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_TIMING, ACTION_ORDER,
                        ACTION_STATEMENT, SQL_MODE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '$db' ORDER BY 1"
        root -e "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, SQL_MODE FROM information_schema.ROUTINES
                 WHERE ROUTINE_SCHEMA = '$db' ORDER BY 1, 2"
    } | sed -E "s/ AUTO_INCREMENT=[0-9]+//; s/\`$db\`\./\`DB\`./g"
}

# Every row of every base table (or of the tables named after the database),
# all columns, in a fixed order.
rows() {
    local db=$1 t cols
    shift
    for t in ${*:-$(base_tables "$db")}; do
        cols=$(root -e "SELECT GROUP_CONCAT(CONCAT('\`', COLUMN_NAME, '\`') ORDER BY ORDINAL_POSITION)
                        FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$db' AND TABLE_NAME = '$t'")
        echo "== $t"
        root "$db" -e "SELECT $cols FROM \`$t\` ORDER BY $cols"
    done
}

# The checked-in rows (tests/schema/rows.sql), then a row of plain values in
# any table still empty (tables this file does not know yet); fails naming a
# table that stays empty.
fill() {
    local db=$1 t
    root "$db" <"$here/tests/schema/rows.sql" || fail "tests/schema/rows.sql not loaded into $db"
    for t in $(base_tables "$db"); do
        [ "$t" = schema_version ] && continue
        [ "$(root "$db" -e "SELECT COUNT(*) FROM \`$t\`")" -gt 0 ] && continue
        local values
        values=$(root -e "SELECT GROUP_CONCAT(CASE WHEN DATA_TYPE LIKE '%int' OR DATA_TYPE IN ('decimal', 'float', 'double') THEN '2'
                                            WHEN DATA_TYPE IN ('date', 'datetime', 'timestamp') THEN '''2026-01-05'''
                                            ELSE '''x''' END ORDER BY ORDINAL_POSITION)
                          FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$db' AND TABLE_NAME = '$t'")
        root "$db" -e "INSERT INTO \`$t\` VALUES ($values)" 2>/dev/null ||
            fail "table $t stays empty: give it rows in tests/schema/rows.sql"
    done
}
