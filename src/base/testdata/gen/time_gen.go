// Prints the expected outputs of Go's durations and RFC 3339 times for the C++ table tests:
//
//	GO111MODULE=off go run time_gen.go > ../time.json
package main

import (
	"encoding/json"
	"math"
	"os"
	"strconv"
	"time"
)

type obj = map[string]interface{}

func errText(err error) string {
	if err == nil {
		return ""
	}
	return err.Error()
}

func main() {
	out := obj{}
	var fd []obj
	for _, d := range []int64{0, 1, 999, 1000, 1500, 1_000_000, 1_500_000, 999_999_999, 1_000_000_000, 1_500_000_000,
		60_000_000_000, 3_723_500_000_000, 3_600_000_000_000, -2000, -90_000_000_000, math.MaxInt64, math.MinInt64} {
		fd = append(fd, obj{"ns": strconv.FormatInt(d, 10), "out": time.Duration(d).String()})
	}
	out["format_duration"] = fd

	var pd []obj
	for _, s := range []string{"0", "-0", "+0", "", "1s", "-1.5h", "2h45m", "1h2m3.5s", "300ms", "1.5us", "1µs", "1μs", "10ns",
		".5s", "5.s", ".s", "1", "1d", "1.2.3s", "s", "-", "9223372036854775807ns", "9223372036854775808ns",
		"-9223372036854775808ns", "2562047h47m16.854775807s", "2562048h", "0.000000001s", "1.0000000001s", "1e3s", "1 s"} {
		d, err := time.ParseDuration(s)
		pd = append(pd, obj{"s": s, "ns": strconv.FormatInt(int64(d), 10), "err": errText(err)})
	}
	out["parse_duration"] = pd

	var ft []obj
	zones := []int{0, 3600, -(5*3600 + 30*60), 14 * 3600}
	for _, sec := range []int64{0, 1700000000, -1, 253402300799, -62135596800, 951782400} {
		for _, nsec := range []int64{0, 500, 123456789, 100000000} {
			for _, z := range zones {
				t := time.Unix(sec, nsec).In(time.FixedZone("", z))
				ft = append(ft, obj{"sec": sec, "nsec": nsec, "offset": z,
					"rfc3339": t.Format(time.RFC3339), "nano": t.Format(time.RFC3339Nano)})
			}
		}
	}
	out["format_time"] = ft

	var pt []obj
	for _, s := range []string{"2006-01-02T15:04:05Z", "2006-01-02T15:04:05.123456789Z", "2006-01-02T15:04:05.1234567891Z",
		"2006-01-02T15:04:05,5+01:00", "2006-01-02T15:04:05-07:30", "2006-01-02T15:04:05+00:00", "2006-01-02T3:04:05Z",
		"2006-01-02 15:04:05Z", "2006-01-02T15:04:05", "2006-01-02T15:04:05z", "2006-13-02T15:04:05Z",
		"2006-02-30T15:04:05Z", "2004-02-29T00:00:00Z", "2006-01-02T24:00:00Z", "2006-01-02T15:60:05Z",
		"2006-01-02T15:04:60Z", "2006-01-02T15:04:05Zjunk", "06-01-02T15:04:05Z", "2006-1-02T15:04:05Z",
		"2006-01-02T15:04:05+0100", "2006-01-02T15:04:05.Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59.999999999Z",
		"2006-01-02T15:04:05+25:00", "2006-01-02T15:04:05+01:61", "2006-00-02T15:04:05Z", "2006-01-00T15:04:05Z", ""} {
		for _, layout := range []string{time.RFC3339, time.RFC3339Nano} {
			t, err := time.Parse(layout, s)
			_, off := t.Zone()
			pt = append(pt, obj{"s": s, "nano": layout == time.RFC3339Nano, "err": errText(err),
				"sec": t.Unix(), "nsec": t.Nanosecond(), "offset": off})
		}
	}
	out["parse_time"] = pt

	enc := json.NewEncoder(os.Stdout)
	enc.SetIndent("", " ")
	enc.Encode(out)
}
