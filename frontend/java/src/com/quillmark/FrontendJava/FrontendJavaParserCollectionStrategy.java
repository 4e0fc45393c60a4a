package com.quillmark.FrontendJava;

import com.github.javaparser.ParserConfiguration;
import com.github.javaparser.utils.ParserCollectionStrategy;
import com.github.javaparser.utils.ProjectRoot;
import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.PathMatcher;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * Finds the source roots of a project: the directories that hold a Java file directly, without the
 * ones inside another root, in path order. Hidden directories below the project are not searched.
 */
public class FrontendJavaParserCollectionStrategy extends ParserCollectionStrategy {
  public FrontendJavaParserCollectionStrategy(ParserConfiguration configuration) {
    super(configuration);
  }

  @Override
  public ProjectRoot collect(Path path) {
    ProjectRoot projectRoot = new ProjectRoot(path, getParserConfiguration());
    for (Path root : findSourceRoots(path)) {
      projectRoot.addSourceRoot(root);
    }
    return projectRoot;
  }

  /** The paths the last search could not read, with the reason, in walk order. */
  private final Map<Path, String> unreadable = new LinkedHashMap<>();

  public Map<Path, String> getUnreadable() {
    return unreadable;
  }

  /** Why a path cannot be read, in words. */
  static String reason(IOException e) {
    if (e instanceof AccessDeniedException) {
      return "permission denied";
    }
    return e.getMessage() != null ? e.getMessage() : e.toString();
  }

  /** The source roots below project, sorted. A failing walk keeps the roots found until then. */
  public List<Path> findSourceRoots(Path project) {
    PathMatcher javaFiles = getPathMatcher("glob:**.java");
    List<Path> found = new ArrayList<>();
    try {
      Files.walkFileTree(
          project,
          new SimpleFileVisitor<Path>() {
            private Path currentRoot;

            @Override
            public FileVisitResult preVisitDirectory(Path dir, BasicFileAttributes attrs)
                throws IOException {
              // The project directory itself is searched even when its name starts with a dot
              // ("-p ." or a checkout below a hidden folder).
              boolean hidden = !dir.equals(project) && Files.isHidden(dir);
              if (hidden || (currentRoot != null && dir.startsWith(currentRoot))) {
                return FileVisitResult.SKIP_SUBTREE;
              }
              return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes attrs) {
              if (javaFiles.matches(file)) {
                currentRoot = file.getParent();
                return FileVisitResult.SKIP_SIBLINGS;
              }
              return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult visitFileFailed(Path file, IOException e) {
              // A folder or file that cannot be read is left out and reported, never the end of
              // the search.
              unreadable.put(file, reason(e));
              return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult postVisitDirectory(Path dir, IOException e) throws IOException {
              if (dir.equals(currentRoot)) {
                found.add(dir);
                currentRoot = null;
              }
              if (e != null) {
                throw e;
              }
              return FileVisitResult.CONTINUE;
            }
          });
    } catch (IOException e) {
      // The roots recorded so far are kept.
    }
    Collections.sort(found);
    List<Path> roots = new ArrayList<>();
    for (Path root : found) {
      if (roots.isEmpty() || !root.startsWith(roots.get(roots.size() - 1))) {
        roots.add(root);
      }
    }
    return roots;
  }
}
