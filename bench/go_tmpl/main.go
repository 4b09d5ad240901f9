// Renders bench/go_tmpl/plan.html with html/template on the same 50 rows as
// bench/tmpl_bench.cpp, for a side-by-side figure.  Standard library only.
//
//	go run . [-dump FILE] [-time 3s]
package main

import (
	"bytes"
	"flag"
	"fmt"
	"html/template"
	"os"
	"path/filepath"
	"runtime"
	"testing"
	"time"
)

type Plan struct {
	Serie       int64
	Powtorzenia int64
	Nazwa       string
	Ciezar      int64
	Opis        string
	data_t      string
}

type Plan_rodzaj struct {
	Plan            []Plan
	Rodzaj_treningu string
}

func planPage() Plan_rodzaj {
	names := []string{"Przysiad ze sztangą", "Wyciskanie leżąc", "Martwy ciąg", "Wiosłowanie",
		"Podciąganie nachwytem", "Pompki na poręczach", "Wykroki <z hantlami>", "Plank & brzuch"}
	r := Plan_rodzaj{Rodzaj_treningu: "FBW"}
	for i := 0; i < 50; i++ {
		r.Plan = append(r.Plan, Plan{
			Nazwa:       fmt.Sprintf("%s %d", names[i%8], i),
			Serie:       int64(3 + i%3),
			Powtorzenia: int64(5 + i%8),
			Ciezar:      int64(20 + 5*i),
			data_t:      "2024-01-01",
		})
	}
	return r
}

func main() {
	dump := flag.String("dump", "", "write one rendering to this file and exit")
	minTime := flag.Duration("time", 3*time.Second, "measuring time")
	flag.Parse()

	_, self, _, _ := runtime.Caller(0)
	t := template.Must(template.ParseFiles(filepath.Join(filepath.Dir(self), "plan.html")))
	data := planPage()

	if *dump != "" {
		var b bytes.Buffer
		if err := t.ExecuteTemplate(&b, "Index", data); err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		if err := os.WriteFile(*dump, b.Bytes(), 0o644); err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		return
	}

	// The first execution escapes the template; measure the ones after it.
	var warm bytes.Buffer
	if err := t.ExecuteTemplate(&warm, "Index", data); err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	testing.Init()
	flag.Set("test.benchtime", minTime.String())
	var buf bytes.Buffer
	buf.Grow(32 * 1024)
	res := testing.Benchmark(func(b *testing.B) {
		b.ReportAllocs()
		for i := 0; i < b.N; i++ {
			buf.Reset()
			if err := t.ExecuteTemplate(&buf, "Index", data); err != nil {
				b.Fatal(err)
			}
		}
	})
	fmt.Printf("go_html_template_plan_page ns_per_op=%d allocs_per_op=%d bytes_per_op=%d page_bytes=%d iterations=%d\n",
		res.NsPerOp(), res.AllocsPerOp(), res.AllocedBytesPerOp(), warm.Len(), res.N)
}
