package com.quillmark.FrontendJava;

import com.github.javaparser.ast.CompilationUnit;
import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.UncheckedIOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;

/**
 * The program's standard output: one compact JSON object per parsed file, in UTF-8, each ended
 * by a line feed whatever the platform's line separator; and the statistics over all files.
 */
public class Output {
  private final boolean json;
  private final boolean collectStats;
  private final Writer out;
  private final FrontendJavaJsonSerializer serializer = new FrontendJavaJsonSerializer();
  private final StringBuilder line = new StringBuilder(1 << 16);
  private final Stats stats = new Stats();

  public Output(OutputStream stream, boolean json, boolean collectStats) {
    this.json = json;
    this.collectStats = collectStats;
    this.out = new OutputStreamWriter(stream, StandardCharsets.UTF_8);
  }

  /** Writes the line of a parsed file (with JSON output on) and counts its nodes (with stats on). */
  public void add(Path file, CompilationUnit unit) {
    if (json) {
      line.setLength(0);
      line.append("{\"filename\":");
      FrontendJavaJsonSerializer.writeString(file.toString(), line);
      line.append(",\"contents\":");
      serializer.serialize(unit, line);
      line.append("}\n");
      try {
        out.append(line);
        out.flush();
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      }
    }
    if (collectStats) {
      stats.add(unit);
    }
  }

  public Stats getStats() {
    return stats;
  }
}
