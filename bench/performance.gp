# Log-log plot of the time per call against n, eigen_update and the dense
# solver, from the data that sorvenat-bench writes with --plot-data.
#   gnuplot -e "data='FILE'; out='PNG'" bench/performance.gp
set terminal pngcairo size 900,600 font ",11"
set output out
set datafile missing "NaN"
set logscale xy
set termoption noenhanced
set format y "1e%L"
set xlabel "n"
set ylabel "time per call (s)"
set key top left
set grid xtics ytics mxtics mytics
set title "diag(d) + rho z z': eigen_update against a dense symmetric eigensolver"
plot data using 1:2 with linespoints lw 2 pt 6 title "dense, eigenvalues", \
     data using 1:4 with linespoints lw 2 pt 4 title "dense, with vectors", \
     data using 1:3 with linespoints lw 2 pt 7 title "eigen_update, eigenvalues", \
     data using 1:5 with linespoints lw 2 pt 5 title "eigen_update, with vectors"
