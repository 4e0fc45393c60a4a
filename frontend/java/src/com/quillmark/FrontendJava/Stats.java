package com.quillmark.FrontendJava;

import com.github.javaparser.ast.CompilationUnit;
import com.github.javaparser.ast.ImportDeclaration;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** Counts of syntax tree nodes by kind and of imports by name. */
public class Stats {
  private final Map<String, Integer> nodes = new HashMap<>();
  private final Map<String, Integer> imports = new HashMap<>();

  /** Counts every node of unit (the unit included) and every import of it. */
  public void add(CompilationUnit unit) {
    unit.walk(node -> nodes.merge(node.getClass().getSimpleName(), 1, Integer::sum));
    for (ImportDeclaration declaration : unit.getImports()) {
      imports.merge(declaration.getNameAsString(), 1, Integer::sum);
    }
  }

  /**
   * The counts as text at an indentation of level times two blanks: "Stats:" and then the node
   * counts one level deeper, then "Imports:" and the import counts, greatest first.
   */
  public String toString(int level) {
    List<String> lines = new ArrayList<>();
    section(lines, "Stats:", nodes, level);
    section(lines, "Imports:", imports, level);
    return String.join(System.lineSeparator(), lines);
  }

  @Override
  public String toString() {
    return toString(0);
  }

  private static void section(List<String> lines, String title, Map<String, Integer> counts, int level) {
    String indent = indentation(level);
    String inner = indentation(level + 1);
    lines.add(indent + title);
    if (counts.isEmpty()) {
      lines.add(inner + "<NONE>");
      return;
    }
    List<Map.Entry<String, Integer>> entries = new ArrayList<>(counts.entrySet());
    entries.sort(
        (a, b) -> {
          int byCount = Integer.compare(b.getValue(), a.getValue());
          return byCount != 0 ? byCount : a.getKey().compareTo(b.getKey());
        });
    for (Map.Entry<String, Integer> entry : entries) {
      lines.add(inner + entry.getKey() + ": " + entry.getValue());
    }
  }

  private static String indentation(int level) {
    StringBuilder blanks = new StringBuilder();
    for (int i = 0; i < level; i++) {
      blanks.append("  ");
    }
    return blanks.toString();
  }
}
