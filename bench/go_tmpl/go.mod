module sztanga/bench/go_tmpl

go 1.19
